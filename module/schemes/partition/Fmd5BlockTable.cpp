#include "schemes/partition/Fmd5BlockTable.h"

namespace nandgang {

// The table does not give its length, but cannot have more entries than the device has blocks.
Fmd5BlockTable::Fmd5BlockTable(const BadBlockMgr& scheme, const MtkImage& image, u64 entries_address, BlockRange boot)
    : m_scheme(&scheme), m_entries(scheme.Host(), scheme.m_dev_blocks), m_table_index(scheme) {
    for (u32 index = 0; index < m_entries.size(); ++index) {
        m_entries[index] = GetBlkDataInFile(image, entries_address + u64{index} * MtkImage::kWordBytes);
    }
    if (IndexOf(boot.count - 1) == m_entries.size()) {
        scheme.RaiseError(ERR_CONFIG, "Image Error: The block table lacks block %u.", boot.count - 1);
    }
}

u32 Fmd5BlockTable::GetBlkDataInFile(const MtkImage& image, u64 address) const {
    const u64 offset = address + address / m_scheme->m_mainarea_sz_bytes * m_scheme->m_spare_sz_bytes;
    return image.Holds(offset, MtkImage::kWordBytes) ? image.Word(offset) : kNoBlock;
}

bool Fmd5BlockTable::MapCode(u32 dut, std::span<const MtkPartition> partitions, BlockMap& map) {
    m_table_index.Clear(dut);
    const BlockRange boot = partitions[0].blocks;
    if (map.MapSkipping(dut, boot, BlockRange::From(0)) != 0) return false;

    u32 next = IndexOf(map.Get(dut, boot.Last())) + 1;
    for (u32 index = 1; index < partitions.size(); ++index) {
        const MtkPartition& previous = partitions[index - 1];
        if (index > 1 && previous.max_blocks != 0) {
            next = m_table_index.Get(dut, previous.blocks.first) + std::min(previous.max_blocks, m_entries.size());
        }
        if (index == kMtkPartitionAfterRoom) next += kMtkRoomBlocks;

        const BlockRange blocks = partitions[index].blocks;
        for (u32 block = blocks.first; block < blocks.End(); ++block) {
            while (m_scheme->BadBlocks(dut).Contains(Entry(next))) ++next;
            if (Entry(next) >= m_scheme->m_dev_blocks) return false;
            map.Set(dut, block, Entry(next));
            m_table_index.Set(dut, block, next++);
        }
    }
    return true;
}

}  // namespace nandgang
