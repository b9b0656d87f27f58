#include "ecc/bb_map_rs10_ecc.h"

#include "ecc/reed_solomon.h"

namespace nandgang {

EccCode<10> BbMapRs10Ecc(EccSector data) {
    ReedSolomonEncoder<Gf1024, 8, 1> encoder;
    for (u8 byte : data) encoder.Add(byte);

    auto parity = encoder.Parity();
    std::ranges::reverse(parity);
    return PackLowBitFirst<Gf1024::kSymbolBits>(parity);
}

}  // namespace nandgang
