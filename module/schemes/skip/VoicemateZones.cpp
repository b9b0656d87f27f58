#include "schemes/skip/VoicemateZones.h"

namespace nandgang {
namespace {

constexpr u32 kGroupRegionBlocks = 4;

}  // namespace

VoicemateZones::Place VoicemateZones::PlaceOf(u32 logical) const {
    if (RegionZone().Contains(logical)) return PlaceInRegionZone(logical);

    const BlockRange groups = BlockRange::Between(GroupHead(0).first, GroupHead(m_plan->groups).first);
    if (groups.Contains(logical)) return PlaceInGroup(logical, (logical - groups.first) / VoicematePlan::kGroupBlocks);

    const auto& [first, second, third] = m_plan->zone_starts;
    BlockRange zone;
    for (u32 end : {1U, RegionZone().first, first, second, third, groups.first, groups.End(), m_device_blocks}) {
        zone = BlockRange::Between(zone.End(), end);
        if (zone.Contains(logical)) break;
    }
    return SkipWithin(logical, zone);
}

bool VoicemateZones::RegionsFit() const {
    for (u32 group = 0; group < m_plan->groups; ++group) {
        if (GroupRegion(group, 1).End() > GroupHead(group).End()) return false;
    }
    return Region(LastRegion()).End() <= RegionZone().End();
}

BlockRange VoicemateZones::GoodRun(u32 from, u32 length) const {
    while (m_bad_blocks->CountIn({from, length}) != 0) ++from;
    return {from, length};
}

BlockRange VoicemateZones::RegionIn(BlockRange zone, std::span<const u32> sizes, u32 index) const {
    BlockRange region{zone.first, 0};
    for (u32 size : sizes.first(index + 1)) region = GoodRun(region.End(), size);
    return region;
}

std::optional<VoicemateZones::Place> VoicemateZones::PlaceInRegions(u32 logical, BlockRange zone,
                                                                    std::span<const u32> sizes) const {
    u32 offset = logical - zone.first;
    for (u32 index = 0; index < sizes.size(); offset -= sizes[index++]) {
        if (offset < sizes[index]) return Place{RegionIn(zone, sizes, index).first + offset, true};
    }
    return std::nullopt;
}

// The blocks behind the regions all have the address of the zone's last block, which only that one can own.
VoicemateZones::Place VoicemateZones::PlaceInRegionZone(u32 logical) const {
    if (const auto place = PlaceInRegions(logical, RegionZone(), m_plan->region_sizes)) return *place;
    const u32 last = RegionZone().Last();
    return {last, logical == last && !m_bad_blocks->Contains(last) && Region(LastRegion()).End() <= last};
}

VoicemateZones::Place VoicemateZones::PlaceInGroup(u32 logical, u32 group) const {
    const BlockRange head = GroupHead(group);
    if (!head.Contains(logical)) return SkipWithin(logical, GroupBody(group));
    if (const auto place = PlaceInRegions(logical, head, VoicematePlan::kGroupRegionSizes)) return *place;

    const BlockRange rest = BlockRange::Between(GroupRegion(group, 1).End(), head.End());
    if (rest.count == 0) return {head.Last(), false};
    return SkipWithin(rest.first + (logical - head.first - kGroupRegionBlocks), rest);
}

VoicemateZones::Place VoicemateZones::SkipWithin(u32 block, BlockRange zone) const {
    const u32 place = m_bad_blocks->SkipWithin(block, zone);
    return place != kNoBlock ? Place{place, true} : Place{zone.Last(), false};
}

}  // namespace nandgang
