#include "schemes/partition/MixedStylePartitions.h"

namespace nandgang {
namespace {

constexpr u32 kAllOnes = 0xFFFFFFFF;

// The setting "Attribute". A half that is all ones says nothing.
//
// bits   content
// 0-6    style
// 7      no padding
// 16-31  bad blocks allowed
constexpr u32 kStyleBits = 0x7F;
constexpr u32 kNoPaddingBit = 0x80;
constexpr u32 kAllowanceShift = 16;
constexpr u32 kNoAllowance = 0xFFFF;

u32 DefaultAllowance(const MixedStylePartition& partition) {
    const u32 beyond_first = partition.end - partition.start;
    if (partition.style == MixedStylePartition::kNone) return beyond_first;
    if (partition.style == MixedStylePartition::kMapNone) return std::max(beyond_first, 1U) - 1;
    return beyond_first - partition.length + 1;
}

// The settings "Style" and "maxBB" count only when they are all ones; other values come from "Attribute".
MixedStylePartition ReadPartition(const BadBlockMgr& scheme, u32 index) {
    const auto setting = [&](const char* name, u32 fallback) {
        return scheme.Setting(Message(name, index + 1).Text(), fallback);
    };
    const QmpSettingNames names;
    MixedStylePartition partition{
        {setting(names.start, kNoBlock), setting(names.end, kNoBlock), setting(names.length, 0)}};
    partition.number = index;

    const u32 attribute = setting("QMP Partition %u Attribute", kAllOnes);
    if (setting("QMP Partition %u Style", 0) == kAllOnes) {
        partition.style = kAllOnes;
    } else if (static_cast<u8>(attribute) != (kStyleBits | kNoPaddingBit)) {
        partition.style = attribute & kStyleBits;
        partition.no_padding = (attribute & kNoPaddingBit) != 0;
    }

    const u32 allowance = attribute >> kAllowanceShift;
    partition.max_bad_blocks = allowance != kNoAllowance ? allowance : DefaultAllowance(partition);
    if (setting("QMP Partition %u maxBB", 0) == kAllOnes) partition.max_bad_blocks = kAllOnes;
    return partition;
}

bool IsPartitionUsed(const QmpPartition& partition) {
    return partition.IsUsed() && partition.length != 0 && partition.length != kAllOnes;
}

// A partition may go without an End unless its data is counted from there.
void RequireSound(const BadBlockMgr& scheme, const MixedStylePartition& partition) {
    RequireEndOnDevice(scheme, partition);
    RequireLengthFits(scheme, partition);
    const bool needs_end = partition.style == MixedStylePartition::kMapSkip;
    if ((needs_end && partition.end == kNoBlock) || !partition.Data().FitsIn(scheme.m_dev_blocks)) {
        scheme.RaiseError(ERR_CONFIG, "Partition End Address exceeds device size.");
    }
}

}  // namespace

MixedStylePartitions::MixedStylePartitions(const BadBlockMgr& scheme)
    : m_entries(scheme.Host(), QmpPartitionTable::kEntries) {
    for (u32 index = 0; index < m_entries.size(); ++index) {
        const MixedStylePartition partition = ReadPartition(scheme, index);
        if (!IsPartitionUsed(partition)) continue;
        RequireSound(scheme, partition);
        m_entries[m_count++] = partition;
    }
    if (m_count == 0) scheme.RaiseError(ERR_CONFIG, "No partition is in use.");
    for (u32 index = 0; index < m_count; ++index) PlaceInDataFile(scheme, m_entries[index]);
}

void MixedStylePartitions::PlaceInDataFile(const BadBlockMgr& scheme, MixedStylePartition& partition) const {
    u32 left_out = 0;
    bool followed = false;
    for (const MixedStylePartition& other : *this) {
        if (other.no_padding && other.start < partition.start) left_out += other.Size() - other.length;
        followed |= other.start > partition.start;
    }
    if (left_out > partition.start) scheme.RaiseError(ERR_CONFIG, "Partition overlap.");
    partition.dfstart = partition.start - left_out;

    // Data at the top of a partition has its padding in front, unless the next partition has moved up to it.
    const bool closed_up = partition.no_padding && followed;
    partition.data_start = partition.dfstart + (closed_up ? 0 : partition.FirstDataBlock() - partition.start);
}

const MixedStylePartition* MixedStylePartitions::FindPartition(u32 logical) const {
    return Find([&](const MixedStylePartition& each) {
        return BlockRange{each.data_start, each.length}.Contains(logical);
    });
}

const MixedStylePartition* MixedStylePartitions::FindOnDevice(u32 block) const {
    return Find([&](const MixedStylePartition& each) { return each.Blocks().Contains(block); });
}

const MixedStylePartition* MixedStylePartitions::FindMap() const {
    return Find([](const MixedStylePartition& each) { return each.CarriesMap(); });
}

}  // namespace nandgang
