// For comparison only: the complemented three-byte Hamming code of 256 or 512 bytes, worked out a 32-bit word at a
// time in the machine's own byte order and shared with nothing in the module, so that the benchmark can time the
// module's codes against it and check their bytes. On a little-endian machine its 256-byte form gives the bytes of
// Calculate_ecc_for_256B. In the notation of parity_core.h:
//
//   byte 0   a10 a9 a8 a7
//   byte 1   a6  a5 a4 a3
//   byte 2   a2  a1 a0, then 1 1 below a sector and a11 in one
#pragma once

#include "ecc/block.h"

namespace nandgang::bench {

template <std::size_t kSize>
EccCode<3> WordWiseHamming(EccBlock<kSize> data);

}  // namespace nandgang::bench
