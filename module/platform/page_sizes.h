// The sizes in which targets lay out their pages and check codes.
#pragma once

#include "platform/bytes.h"

namespace nandgang {

// A sector is what one check code usually covers, and has its share of the spare area. A small page is one sector.
inline constexpr u32 kSectorBytes = 512;
inline constexpr u32 kHalfSectorBytes = kSectorBytes / 2;
inline constexpr u32 kSectorSpareBytes = 16;
inline constexpr u32 kSectorWithSpareBytes = kSectorBytes + kSectorSpareBytes;

inline constexpr u32 kLargePageSectors = 4;
inline constexpr u32 kLargePageBytes = kLargePageSectors * kSectorBytes;
inline constexpr u32 kLargePageSpareBytes = kLargePageSectors * kSectorSpareBytes;

// For the formats that tell page sizes apart by the bus words of the main area, whatever the bus.
inline constexpr u32 kSmallPageWords = 512;

}  // namespace nandgang
