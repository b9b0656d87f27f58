// The Hamming code of an XSR control sector (notation: parity_core.h). Every parity is complemented.
//
//            8-bit bus           16-bit bus
//   byte 0   a8 a7  a6  a5       a9 a8 a7  a6
//   byte 1   a0 a11 a10 a9       a1 a0 a11 a10
//   byte 2   a4 a3  a2  a1       a5 a4 a3  a2
#pragma once

#include "ecc/block.h"

namespace nandgang {

// `word_size` is the bus width in bytes; anything but 1 gives the 16-bit layout.
EccCode<3> GetSAMECC(EccSector data, u32 word_size);

}  // namespace nandgang
