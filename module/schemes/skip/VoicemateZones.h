// Where the blocks of a Voicemate2 image lie on one device. Every zone has the same blocks in the image as on the
// device, and skips its own bad blocks:
//
// blocks   zone
// 0        the management page
// 1-64     plain
// 65-      regions of one to four blocks, each on consecutive good blocks; the rest of the zone is not used
// then     three plain zones, the last of which takes up what the others leave
// then     groups of 398: two regions of two blocks, the rest of 68 blocks, and 330 more
// the top  plain, where the plan has a tail
#pragma once

#include <optional>

#include "bbm/BadBlockList.h"

namespace nandgang {

struct VoicematePlan {
    static constexpr u32 kFirstRegionBlock = 65;
    static constexpr u32 kGroupBlocks = 398;
    static constexpr u32 kGroupHeadBlocks = 68;
    static constexpr std::array<u32, 2> kGroupRegionSizes{2, 2};

    std::span<const u32> region_sizes;
    std::array<u32, 3> zone_starts{};  // of the plain zones behind the regions
    u32 groups = 0;
    u32 tail_blocks = 0;

    u32 LeastBlocks() const { return zone_starts.back() + groups * kGroupBlocks + tail_blocks; }

    // Group `groups` stands for the end of the last.
    u32 GroupStart(u32 group, u32 device_blocks) const {
        return device_blocks - tail_blocks - (groups - group) * kGroupBlocks;
    }
};

class VoicemateZones {
public:
    // A block that is pushed out of its zone has no block of its own, and its address is the zone's last block.
    struct Place {
        u32 block;
        bool is_own;
    };

    VoicemateZones(const VoicematePlan& plan, u32 device_blocks, const BadBlockList& bad_blocks)
        : m_plan(&plan), m_device_blocks(device_blocks), m_bad_blocks(&bad_blocks) {}

    Place PlaceOf(u32 logical) const;

    BlockRange Region(u32 index) const { return RegionIn(RegionZone(), m_plan->region_sizes, index); }
    BlockRange GroupRegion(u32 group, u32 index) const {
        return RegionIn(GroupHead(group), VoicematePlan::kGroupRegionSizes, index);
    }

    BlockRange GroupHead(u32 group) const {
        return {m_plan->GroupStart(group, m_device_blocks), VoicematePlan::kGroupHeadBlocks};
    }
    BlockRange GroupBody(u32 group) const {
        return BlockRange::Between(GroupHead(group).End(), GroupHead(group + 1).first);
    }

    // False when bad blocks push a region into the next zone.
    bool RegionsFit() const;

private:
    BlockRange RegionZone() const {
        return BlockRange::Between(VoicematePlan::kFirstRegionBlock, m_plan->zone_starts.front());
    }
    u32 LastRegion() const { return static_cast<u32>(m_plan->region_sizes.size()) - 1; }

    BlockRange GoodRun(u32 from, u32 length) const;
    BlockRange RegionIn(BlockRange zone, std::span<const u32> sizes, u32 index) const;
    std::optional<Place> PlaceInRegions(u32 logical, BlockRange zone, std::span<const u32> sizes) const;
    Place PlaceInRegionZone(u32 logical) const;
    Place PlaceInGroup(u32 logical, u32 group) const;
    Place SkipWithin(u32 block, BlockRange zone) const;

    const VoicematePlan* m_plan;
    u32 m_device_blocks;
    const BadBlockList* m_bad_blocks;
};

}  // namespace nandgang
