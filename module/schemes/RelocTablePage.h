// The relocation table that several targets look for in the last page of block 0.
//
// bytes     content, in 16-bit numbers of the target's byte order
// 0-1       0x524E
// 2-3       number of bad blocks
// 4 + 4k    bad block k
// 6 + 4k    its replacement
//
// A large page has the six-byte code of sector s at spare byte 40 + 6s.
#pragma once

#include "bbm/pages.h"

namespace nandgang {

constexpr u64 RelocTableBytes(u64 pairs) {
    return 4 + 4 * pairs;
}

// The most pairs that a table within one sector holds.
inline constexpr u32 kRelocPairsPerSector = 127;

// Leaves the rest of the page as it is. `count` is given apart, since one form counts blocks that get no pair.
inline void WriteRelocTable(const BadBlockMgr& scheme, Bytes page, ByteOrder order, u32 count,
                            std::span<const BB_LIST_ENTRY> pairs) {
    constexpr u32 kMagic = 0x524E;
    PageWriter(scheme, page, order).U16(kMagic).U16(count).Pairs(pairs);
}

inline SectorCodePlaces RelocPageCodes(const BadBlockMgr& scheme) {
    return {.first_in_spare = 40, .stride = 6, .sectors = scheme.m_mainarea_sz_bytes / kSectorBytes};
}

}  // namespace nandgang
