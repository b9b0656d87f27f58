// For tables that have room for only so many bad blocks.
#pragma once

#include "bbm/BadBlockMgr.h"

namespace nandgang {

inline std::span<const BB_LIST_ENTRY> FirstEntries(const BadBlockList& bad_blocks, u32 room) {
    return bad_blocks.Entries().first(std::min(bad_blocks.Count(), room));
}

// Fails a DUT with more bad blocks than `room`; true if they fit.
inline bool CheckListRoom(BadBlockMgr& scheme, u32 dut, u32 room) {
    const u32 count = scheme.BadBlocks(dut).Count();
    if (count > room) scheme.FailDut(dut, "The table page cannot list %u bad blocks on Skt%u", count, SocketOfDut(dut));
    return count <= room;
}

}  // namespace nandgang
