// MtkEcc, the Hamming codes of the MTK schemes. They keep the two sides of the pairs apart (notation:
// parity_core.h).
#pragma once

#include "ecc/block.h"

namespace nandgang {

// Two little-endian 16-bit words: 0 0 0 0 C11..C0, then 0 0 0 0 S11..S0.
EccCode<4> GetECCVal(EccSector data);

// 24 bits, high byte first: 0 C10..C0 0 S10..S0, with the parities complemented.
EccCode<3> make_ecc_256_ECC2(EccBlock<256> data);

// 0 C6..C0, then 0 S6..S0, with the parities complemented. No address has a6 set, so S6 is always stored as 1.
EccCode<2> make_ecc_8_ECC2(EccBlock<8> data);

// A chunk of a WSP table page. Two little-endian 16-bit words: S10..S0, then C10..C0, with zeros above.
EccCode<4> WspChunkEcc(EccBlock<256> data);

}  // namespace nandgang
