// The block table of an FMD 5 image: the device blocks that the code may use, in order. The target has the same
// table, so it is told indexes into it instead of block numbers.
#pragma once

#include "schemes/partition/mtk/MtkImage.h"
#include "schemes/partition/mtk/MtkPage.h"

namespace nandgang {

// The later layouts leave some blocks free before the fourth partition.
inline constexpr u32 kMtkPartitionAfterRoom = 3;
inline constexpr u32 kMtkRoomBlocks = 5;

class Fmd5BlockTable {
public:
    // `entries_address` counts main-area bytes only. Error 553 unless the table has the last block of `boot`.
    Fmd5BlockTable(const BadBlockMgr& scheme, const MtkImage& image, u64 entries_address, BlockRange boot);

    // Lays the boot partition onto the first good blocks, and the others onto the good blocks that follow in the
    // table. False when the table runs out.
    bool MapCode(u32 dut, std::span<const MtkPartition> partitions, BlockMap& map);

    // The boot partition has none.
    const BlockMap& Indexes() const { return m_table_index; }

private:
    u32 GetBlkDataInFile(const MtkImage& image, u64 address) const;
    u32 Entry(u32 index) const { return index < m_entries.size() ? m_entries[index] : kNoBlock; }
    u32 IndexOf(u32 block) const { return static_cast<u32>(std::ranges::find(m_entries, block) - m_entries.begin()); }

    const BadBlockMgr* m_scheme;
    HostArray<u32> m_entries;
    BlockMap m_table_index;
};

}  // namespace nandgang
