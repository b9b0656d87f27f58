#include "ecc/mx31_ecc.h"

#include "ecc/parity_core.h"

namespace nandgang {
namespace {

constexpr u32 kFirstWordAddressBit = 4;

}  // namespace

EccCode<3> make_ecc_512byte(EccSector data) {
    return LowByteFirst<3>(ParitiesOf(data).Complemented().PairsFrom(kFirstWordAddressBit));
}

EccCode<2> make_ecc_3byte(EccBlock<3> data) {
    const std::array<u8, 4> word{data[0], data[1], data[2], 0};
    return LowByteFirst<2>(ParitySums<4>(word).Fold().Complemented().PairsFrom(kFirstWordAddressBit));
}

}  // namespace nandgang
