// A list of bad blocks between two markers, in little-endian 16-bit numbers:
//
// bytes     content
// 0-1       0x00CD
// 2-3       number of bad blocks
// then      a slot for each bad block; 0xFFFF in those that are left of the format's least number
// then      0x00AA
#pragma once

#include "bbm/pages.h"
#include "schemes/reports.h"

namespace nandgang {

inline constexpr char kNoMemoryForListPage[] = "Allocation of invlid block table Failed.";

// Writes the DUT's list into a blank page, or fails the DUT when the list does not fit the main area.
inline void WriteFramedList(BadBlockMgr& scheme, u32 dut, Bytes page, u32 least_slots) {
    constexpr u32 kOpening = 0xCD;
    constexpr u32 kClosing = 0xAA;
    constexpr u32 kNumberBytes = 2;

    const BadBlockList& bad_blocks = scheme.BadBlocks(dut);
    const u32 slots = std::max(bad_blocks.Count(), least_slots);
    PageWriter list(scheme, page.first(scheme.m_mainarea_sz_bytes));
    list.U16(kOpening).U16(bad_blocks.Count());
    if (!list.HasRoom((u64{slots} + 1) * kNumberBytes)) {
        FailForBadBlockCount(scheme, dut);
        return;
    }
    list.Blocks(bad_blocks.Entries()).Skip((slots - bad_blocks.Count()) * kNumberBytes).U16(kClosing);
}

}  // namespace nandgang
