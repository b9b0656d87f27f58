// How the GBBM families share out a reserve: control blocks first, from both ends, then replacements, from the top
// for the locked area and from the bottom for the unlocked one.
#pragma once

#include "bbm/BadBlockMgr.h"

namespace nandgang {

// A control block's place: which good block of the reserve it is, counted from the bottom or from the top.
enum ControlPlace : u8 { kBottom1st, kBottom2nd, kBottom3rd, kBottom4th, kTop1st, kTop2nd, kTop3rd, kControlPlaces };

// One device's block for each place that its format uses.
using ControlBlocks = std::array<u32, kControlPlaces>;

struct ReserveAreas {
    BlockRange locked;
    BlockRange unlocked;
    BlockRange reserve;
};

// The entries that fit one 512-byte map behind its header.
inline constexpr u32 kMapEntriesPerSector = 127;

// Chooses the control blocks and fills in the replacement of each listed block of the three areas; one inside the
// reserve stands for itself. Empty when the two ends meet.
std::optional<ControlBlocks> AllocateReserve(BadBlockList& bad_blocks, const ReserveAreas& areas,
                                             std::span<const ControlPlace> places);

// Error 553 for a device whose block numbers do not fit a map's fields.
inline void Require16BitBlockNumbers(const BadBlockMgr& scheme) {
    scheme.RequireGeometry(scheme.m_dev_blocks <= 0x10000, "a device of at most 65536 blocks");
}

}  // namespace nandgang
