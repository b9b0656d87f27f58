/*
 * Turns complemented Hamming parities into the four-byte and two-byte codes.
 */
#include "ecc/remap_table_ecc.h"

#include "ecc/parity_core.h"

namespace nandgang {

EccCode<4> Make4BYTEECC(EccSector data) {
    const u32 pairs = ParitiesOf(data).WithGroupsReversed(sizeof(u32)).Complemented().PairsFrom(kColumnAddressBits);
    const u32 a11 = pairs >> 16 & 0b11;
    return LowByteFirst<4>(a11 << 30 | a11 << 28 | pairs);
}

EccCode<2> Make2BYTEECC(EccBlock<4> data) {
    // Five parity pairs take ten bits, so shifting by 6 leaves room for this.
    constexpr u32 kFiller = 0b11'11'00;
    return HighByteFirst<2>(ParitySums(data).Fold().Complemented().PairsFrom(0) << 6 | kFiller);
}

}  // namespace nandgang
