// A table of partitions that the job gives as numbered settings, three to a partition: its first block, its last
// block, and the number of image blocks that hold its data.
#pragma once

#include "bbm/BadBlockMgr.h"

namespace nandgang {

struct QmpPartition {
    u32 start = kNoBlock;  // kNoBlock: the entry is not used
    u32 end = kNoBlock;    // inclusive
    u32 length = 0;

    bool IsUsed() const { return start != kNoBlock; }

    // Both are empty for an entry that is not used.
    BlockRange Blocks() const { return BlockRange::Inclusive(start, end); }
    BlockRange Data() const { return {start, IsUsed() ? length : 0}; }

    u32 Size() const { return Blocks().count; }
    bool HoldsDataDespite(u32 bad_blocks) const { return u64{length} + bad_blocks <= Size(); }
};

// The names of a partition's settings; each takes the partition's number.
struct QmpSettingNames {
    const char* start = "QMP Partition %u Start";
    const char* end = "QMP Partition %u End";
    const char* length = "QMP Partition %u Length";
};

class QmpPartitionTable {
public:
    static constexpr u32 kEntries = 16;

    QmpPartitionTable() = default;
    explicit QmpPartitionTable(HostArray<QmpPartition> entries) : m_entries(std::move(entries)) {}

    // Reads `count` entries numbered from `first_number`, all of whose settings are required. Error 553 for an
    // End beyond the device; 0xFFFFFFFF is let through.
    explicit QmpPartitionTable(const BadBlockMgr& scheme, const QmpSettingNames& names = {}, u32 count = kEntries,
                               u32 first_number = 1);

    u32 size() const { return m_entries.size(); }
    const QmpPartition* begin() const { return m_entries.begin(); }
    const QmpPartition* end() const { return m_entries.end(); }
    const QmpPartition& operator[](u32 index) const { return m_entries[index]; }

    // The number of entries up to and including the last that is used.
    u32 UsedExtent() const;

private:
    HostArray<QmpPartition> m_entries;
};

// Each ends the operation with error 553 unless it is as the name says.
void RequireEndOnDevice(const BadBlockMgr& scheme, const QmpPartition& partition);
void RequireLengthFits(const BadBlockMgr& scheme, const QmpPartition& partition);
void RequireInOrder(const BadBlockMgr& scheme, const QmpPartitionTable& table, u32 index);

// Error 32 for a partition whose ends are no blocks of the device.
void AssertOnDevice(const BadBlockMgr& scheme, const QmpPartition& partition);

// Fails a DUT on which the bad blocks leave too little of a partition.
void FailForLackOfBlocks(BadBlockMgr& scheme, u32 dut, u32 index);

}  // namespace nandgang
