// The Hamming codes of a sector and of its spare bytes on MX31 and DPS targets (notation: parity_core.h).
// The column address has four bits here, as for 16-bit words. Every parity is complemented.
//
//            sector              three spare bytes
//   byte 0   a7  a6  a5 a4       a2 a1 a0 a4
//   byte 1   a11 a10 a9 a8       00 00 00 a3
//   byte 2   a3  a2  a1 a0
#pragma once

#include "ecc/block.h"

namespace nandgang {

EccCode<3> make_ecc_512byte(EccSector data);

// The sector seen as 256 little-endian words has the same code.
inline constexpr auto& make_ecc_256word = make_ecc_512byte;

EccCode<2> make_ecc_3byte(EccBlock<3> data);

}  // namespace nandgang
