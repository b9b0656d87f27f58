#include "ecc/gf_rs9_ecc.h"

#include "ecc/packing.h"
#include "ecc/reed_solomon.h"

namespace nandgang {

EccCode<9> GfRs9Ecc(EccBlock<kGfRs9DataBytes> data) {
    constexpr u32 kSymbolBits = Gf512::kSymbolBits;
    ReedSolomonEncoder<Gf512, 8, 1> encoder;
    u32 pending = 0;
    u32 pending_bits = 0;
    for (u8 byte : data) {
        pending |= u32{static_cast<u8>(~byte)} << pending_bits;
        pending_bits += 8;
        if (pending_bits >= kSymbolBits) {
            encoder.Add(static_cast<u16>(pending & LowBitsMask(kSymbolBits)));
            pending >>= kSymbolBits;
            pending_bits -= kSymbolBits;
        }
    }
    encoder.Add(static_cast<u16>(pending));

    EccCode<9> code = PackLowBitFirst<kSymbolBits>(encoder.Parity());
    for (u8& byte : code) byte = static_cast<u8>(~byte);
    return code;
}

}  // namespace nandgang
