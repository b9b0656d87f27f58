#include "schemes/partition/QmpScheme.h"

#include "bbm/MarkProgram.h"

namespace nandgang {

void QmpScheme::InitializeTable(const QmpSettingNames& names) {
    BadBlockMgr::Initialize();
    m_partitions = QmpPartitionTable(*this, names);
    RequireSoundTable();
}

void QmpScheme::InitializeKeepingSelection(const QmpSettingNames& names) {
    InitializeTable(names);
    DeselectGaps();
    CommitSelection();
}

void QmpScheme::InitializeSelectingData() {
    BadBlockMgr::Initialize();
    m_partitions = QmpPartitionTable(*this);
    for (const QmpPartition& partition : m_partitions) {
        if (!partition.IsUsed()) continue;
        if (partition.start > m_dev_blocks) RaiseError(ERR_CONFIG, "Partition Start Address is invalid value.");
        if (!partition.Data().FitsIn(m_dev_blocks)) RaiseError(ERR_CONFIG, "Partition Length is invalid value.");
    }
    RequireSoundTable();

    Deselect({0, m_dev_blocks}, Selection::Program);
    for (const QmpPartition& partition : m_partitions) Select(partition.Data(), Selection::Program);
}

void QmpScheme::RequireUsedPartition() const {
    if (m_partitions.UsedExtent() == 0) RaiseError(ERR_CONFIG, "No partition is in use.");
}

void QmpScheme::RequireSoundTable() const {
    RequireUsedPartition();
    for (const QmpPartition& partition : m_partitions) RequireLengthFits(*this, partition);
}

void QmpScheme::UseMark(HostArray<u16> program) {
    RequireMarkInSpareArea(*this, program);
    m_special_bbmark = std::move(program);
}

void QmpScheme::DeselectGaps() const {
    for (u32 block = 0; block < m_dev_blocks; ++block) {
        bool programmed = false;
        for (u32 index = 0; index < m_partitions.size(); ++index) programmed |= ProgrammedBlocks(index).Contains(block);
        if (!programmed) Deselect({block, 1}, Selection::Program);
    }
}

int QmpScheme::BadBlocksReadNotify() {
    CheckBadBlockLimits();
    if (StopRequested() != 0) return 1;
    MapBlocks();
    return 0;
}

void QmpScheme::MapBlocks() {
    for (u32 dut : kDuts) {
        ResetMap(dut);
        for (u32 index = 0; index < m_partitions.size(); ++index) {
            if (!m_partitions[index].IsUsed()) continue;
            AssertOnDevice(*this, m_partitions[index]);
            CheckPartition(dut, index);
            MapPartition(dut, index);
        }
    }
}

void QmpScheme::CheckPartition(u32 dut, u32 index) {
    if (!m_partitions[index].HoldsDataDespite(BadBlocksIn(dut, index))) ReportNotEnoughBlocks(dut, index);
}

void QmpScheme::ReportNotEnoughBlocks(u32 dut, u32 index) {
    FailForLackOfBlocks(*this, dut, index);
}

u32 QmpScheme::BadBlocksIn(u32 dut, u32 index) const {
    const QmpPartition& partition = m_partitions[index];
    u32 count = 0;
    for (u32 block = partition.start; block <= partition.end; ++block) {
        if (BadBlocks(dut).Contains(DeviceBlock(partition, block))) ++count;
    }
    return count;
}

void QmpScheme::MapBySkipping(u32 dut, u32 index, u32 image_offset) {
    const QmpPartition& partition = m_partitions[index];
    const u32 last = static_cast<u32>(std::min<u64>(u64{partition.end} + image_offset, m_dev_blocks - 1));
    u32 block = partition.start;
    for (u32 logical = partition.start + image_offset; logical <= last; ++logical, ++block) {
        while (BadBlocks(dut).Contains(DeviceBlock(partition, block))) ++block;
        m_block_map.Set(dut, logical, block < m_dev_blocks ? DeviceBlock(partition, block) : kNoBlock);
    }
}

HostArray<u16> NfcMarkProgram(const BadBlockMgr& scheme) {
    constexpr u32 kLastSectorMark = 53;
    if (scheme.m_dev_word_size != 1 || scheme.m_spare_size <= kLastSectorMark) return SmallPageMarkProgram(scheme);
    return TwoWordMarkProgram(scheme, kLastSectorMark);
}

}  // namespace nandgang
