#include "ecc/mtk_ecc.h"

#include "ecc/parity_core.h"

namespace nandgang {

EccCode<4> GetECCVal(EccSector data) {
    const AddressParities parities = ParitiesOf(data);
    return LowByteFirst<4>(parities.set << 16 | parities.clear);
}

EccCode<3> make_ecc_256_ECC2(EccBlock<256> data) {
    const AddressParities parities = ParitiesOf(data).Complemented();
    return HighByteFirst<3>(parities.clear << 12 | parities.set);
}

EccCode<2> make_ecc_8_ECC2(EccBlock<8> data) {
    constexpr u32 kStoredAddressBits = 7;
    const AddressParities parities = ParitySums(data).Fold(kStoredAddressBits).Complemented();
    return HighByteFirst<2>(parities.clear << 8 | parities.set);
}

EccCode<4> WspChunkEcc(EccBlock<256> data) {
    const AddressParities parities = ParitiesOf(data);
    return LowByteFirst<4>(parities.clear << 16 | parities.set);
}

}  // namespace nandgang
