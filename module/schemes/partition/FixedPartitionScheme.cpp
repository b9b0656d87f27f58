#include "schemes/partition/FixedPartitionScheme.h"

#include "schemes/partition/QmpPartitionTable.h"

namespace nandgang {

void FixedPartitionScheme::Initialize() {
    BadBlockMgr::Initialize();
    m_part_start = PartitionStarts();
}

void FixedPartitionScheme::PrepareDevice(u32 dut) {
    for (u32 index = 0; index < m_part_start.size(); ++index) {
        const BlockRange partition = PartitionOfStarts(m_part_start, index, m_dev_blocks);
        AssertOnDevice(*this, {.start = partition.first, .end = partition.Last()});
        m_block_map.MapSkipping(dut, partition, partition);
    }
    NoteUnplacedData(dut);
}

}  // namespace nandgang
