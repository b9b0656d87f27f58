#include "ecc/icera_ecc.h"

#include "ecc/parity_core.h"

namespace nandgang {

EccCode<2> mphalnand_ECCCalculate(EccBlock<kIceraChunkBytes> chunk) {
    constexpr std::array<u8, 4> kColumnGroups{0b0010'1101, 0b0101'0111, 0b1001'1010, 0b1110'0011};
    const ParitySums sums(chunk);
    u32 code = sums.Fold().set >> kColumnAddressBits;
    for (u8 group : kColumnGroups) code = code << 1 | ParityOf(sums.XorOfBytes() & group);
    return LowByteFirst<2>(code);
}

}  // namespace nandgang
