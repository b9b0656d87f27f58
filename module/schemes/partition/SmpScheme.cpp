#include "schemes/partition/SmpScheme.h"

namespace nandgang {

void SmpScheme::InitializePartitions(u32 most_partitions) {
    BadBlockMgr::Initialize();
    const u32 count = SFValueGetPrivate("SMP Partition Number");
    if (count == 0 || count > most_partitions) {
        RaiseError(ERR_CONFIG, "\"SMP Partition Number\" must be 1 to %u.", most_partitions);
    }
    HostArray<QmpPartition> entries(Host(), count);
    for (u32 index = 0; index < count; ++index) entries[index] = ReadPartition(index);
    m_partitions = QmpPartitionTable(std::move(entries));
    for (u32 index = 0; index < count; ++index) {
        RequireInOrder(*this, m_partitions, index);
        RequireLengthFits(*this, m_partitions[index]);
    }

    u32 gap_start = 0;
    for (u32 index = 0; index < count; ++index) {
        Deselect(BlockRange::Between(gap_start, m_partitions[index].start), Selection::Program);
        gap_start = ProgrammedBlocks(index).End();
    }
    Deselect(BlockRange::From(gap_start), Selection::Program);
    CommitSelection();
}

QmpPartition SmpScheme::ReadPartition(u32 index) const {
    const u32 number = index + 1;
    QmpPartition partition{
        .start = NumberedSetting(kSmpSettingNames.start, number) / m_pages_per_block,
        .end = NumberedSetting(kSmpSettingNames.end, number) / m_pages_per_block,
        .length = DivideRoundingUp(NumberedSetting(kSmpSettingNames.length, number), m_pages_per_block),
    };
    RequireEndOnDevice(*this, partition);
    partition.length = DataBlocks(index, partition);
    return partition;
}

int SmpScheme::BadBlocksReadNotify() {
    CheckBadBlockLimits();
    if (StopRequested() != 0) return 1;
    for (u32 dut : kDuts) {
        for (u32 index = 0; index < m_partitions.size(); ++index) MapPartition(dut, index);
    }
    return 0;
}

void SmpScheme::MapPartition(u32 dut, u32 index) {
    const QmpPartition& partition = m_partitions[index];
    const BlockRange blocks = partition.Blocks();
    if (!partition.HoldsDataDespite(BadBlocks(dut).CountIn(blocks))) FailForLackOfBlocks(*this, dut, index);

    // Spare blocks may be pushed past the partition's end only as long as nothing is programmed into them.
    const bool programs_spares = ProgrammedBlocks(index).count > partition.length;
    m_block_map.MapSkipping(dut, blocks, programs_spares ? blocks : BlockRange::From(blocks.first));
}

}  // namespace nandgang
