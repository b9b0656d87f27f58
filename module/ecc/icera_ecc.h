// The 16-bit check code of a 528-byte chunk of an ICERA header page, stored low byte first.
//
//   bits 15-14   0
//   bits 13-4    the XOR of the offsets of the bytes of odd parity (S12..S3 of parity_core.h)
//   bits 3-0     parities of the XOR of all bytes: of its bits 0 2 3 5; 0 1 2 4 6; 1 3 4 7; 0 1 5 6 7
#pragma once

#include "ecc/block.h"

namespace nandgang {

inline constexpr std::size_t kIceraChunkBytes = 528;

EccCode<2> mphalnand_ECCCalculate(EccBlock<kIceraChunkBytes> chunk);

}  // namespace nandgang
