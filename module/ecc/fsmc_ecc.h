// The spare area that ST's flash controller (FSMC) expects with a page of four sectors. Sector s has the 16 bytes
// from 16 * s:
//
//   0-1    0xFF
//   2-4    GenSTEcc512 of the sector
//   5-15   0xFF
#pragma once

#include "ecc/block.h"

namespace nandgang {

inline constexpr std::size_t kFsmcMainBytes = 2048;
inline constexpr std::size_t kFsmcSpareBytes = 64;

EccCode<kFsmcSpareBytes> MakeSTMEcc(EccBlock<kFsmcMainBytes> main_area);

}  // namespace nandgang
