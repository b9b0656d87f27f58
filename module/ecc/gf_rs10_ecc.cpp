#include "ecc/gf_rs10_ecc.h"

#include "ecc/packing.h"
#include "ecc/reed_solomon.h"

namespace nandgang {
namespace {

// The low ten bits in reverse order.
u16 MirrorSymbol(u32 symbol) {
    u32 mirrored = 0;
    for (u32 bit = 0; bit < Gf1024::kSymbolBits; ++bit) mirrored = mirrored << 1 | (symbol >> bit & 1);
    return static_cast<u16>(mirrored);
}

}  // namespace

EccCode<8> GfRs10Ecc(EccBlock<kGfRs10DataBytes> data) {
    constexpr std::size_t kReverseInGroup = 3;
    ReedSolomonEncoder<Gf1024, 6, 0> encoder;
    for (std::size_t i = 0; i < data.size(); ++i) encoder.Add(MirrorSymbol(data[i ^ kReverseInGroup]));

    u64 code = 0;
    for (u16 symbol : encoder.Parity()) code = code << Gf1024::kSymbolBits | MirrorSymbol(symbol);
    return HighByteFirst<8>(code);
}

}  // namespace nandgang
