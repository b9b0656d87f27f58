#include "ecc/hamming_3b512.h"

#include "ecc/parity_core.h"

namespace nandgang {
namespace {

constexpr EccCode<3> Pack(const AddressParities& parities) {
    return LowByteFirst<3>(parities.PairsFrom(kColumnAddressBits));
}

template <std::size_t kSize>
EccCode<3> PaddedToSector(EccBlock<kSize> data) {
    return Pack(ParitySums(data).Fold(kSectorAddressBits).Complemented());
}

}  // namespace

EccCode<3> EccGen3(EccSector data, bool inverted) {
    const AddressParities parities = ParitiesOf(data);
    return Pack(inverted ? parities.Complemented() : parities);
}

EccCode<3> make_ecc_512(EccSector data) {
    return Pack(ParitiesOf(data).WithGroupsReversed(sizeof(u32)));
}

EccCode<3> GenerateEcc(EccBlock<8> data) {
    return PaddedToSector(data);
}

EccCode<3> GenerateEcc(EccBlock<256> data) {
    return PaddedToSector(data);
}

}  // namespace nandgang
