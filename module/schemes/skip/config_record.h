// The configuration record that MX31 and DPS targets keep in the four highest good blocks. A page is four sectors
// of 512 data bytes, each followed by 16 spare bytes. Numbers have 32 bits and are little-endian.
//
// data bytes  content
// 52          a block of the skipped area
// 68          number of bad blocks
// 100 + 48k   type of entry k, k = 0..15
// 104 + 48k   its block
//
// Bytes 518-520 of a sector hold the code of its data.
#pragma once

#include "bbm/pages.h"
#include "ecc/mx31_ecc.h"

namespace nandgang::config_record {

inline constexpr u32 kTopBlocks = 4;
inline constexpr u32 kPageBytes = kLargePageSectors * kSectorWithSpareBytes;

inline constexpr u32 kAreaBlockOffset = 52;
inline constexpr u32 kBadCountOffset = 68;
inline constexpr u32 kEntries = 16;

// Offsets in the page, which count the spare bytes too.
constexpr u32 EntryTypeOffset(u32 entry) {
    const u32 data_offset = 100 + 48 * entry;
    return data_offset / kSectorBytes * kSectorWithSpareBytes + data_offset % kSectorBytes;
}

constexpr u32 EntryBlockOffset(u32 entry) {
    return EntryTypeOffset(entry) + 4;
}

// Leaves the writer behind the code.
inline PageWriter& WriteSectorCode(PageWriter& record, u32 sector) {
    constexpr u32 kCodeOffset = 518;
    const u32 start = sector * kSectorWithSpareBytes;
    return record.At(start + kCodeOffset).Copy(make_ecc_512byte(record.Sector(start)));
}

}  // namespace nandgang::config_record
