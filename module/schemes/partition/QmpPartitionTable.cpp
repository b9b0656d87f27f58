#include "schemes/partition/QmpPartitionTable.h"

namespace nandgang {

QmpPartitionTable::QmpPartitionTable(const BadBlockMgr& scheme, const QmpSettingNames& names, u32 count,
                                     u32 first_number)
    : m_entries(scheme.Host(), count) {
    u32 number = first_number;
    for (QmpPartition& partition : m_entries) {
        partition.start = scheme.NumberedSetting(names.start, number);
        partition.end = scheme.NumberedSetting(names.end, number);
        partition.length = scheme.NumberedSetting(names.length, number);
        RequireEndOnDevice(scheme, partition);
        ++number;
    }
}

u32 QmpPartitionTable::UsedExtent() const {
    u32 extent = size();
    while (extent > 0 && !m_entries[extent - 1].IsUsed()) --extent;
    return extent;
}

void RequireEndOnDevice(const BadBlockMgr& scheme, const QmpPartition& partition) {
    if (partition.end != kNoBlock && partition.end >= scheme.m_dev_blocks) {
        scheme.RaiseError(ERR_CONFIG, "Partition End Address exceeds device size.");
    }
}

void RequireLengthFits(const BadBlockMgr& scheme, const QmpPartition& partition) {
    if (partition.Data().count > partition.Size()) {
        scheme.RaiseError(ERR_CONFIG, "Partition length exceeds partition size.");
    }
}

void RequireInOrder(const BadBlockMgr& scheme, const QmpPartitionTable& table, u32 index) {
    const QmpPartition& partition = table[index];
    if (partition.end < partition.start) scheme.RaiseError(ERR_CONFIG, "Partition Start address exceeds end address.");
    if (index > 0 && partition.IsUsed() && partition.start <= table[index - 1].end) {
        scheme.RaiseError(ERR_CONFIG, "Partition overlap.");
    }
}

void AssertOnDevice(const BadBlockMgr& scheme, const QmpPartition& partition) {
    constexpr u32 kLargestSigned = 0x7FFFFFFF;
    if (partition.end >= scheme.m_dev_blocks) scheme.RaiseError(ERR_INTERNAL, "assert failed: endPart<m_dev_blocks");
    if (partition.start > kLargestSigned) scheme.RaiseError(ERR_INTERNAL, "assert failed: logBlock>=0");
}

void FailForLackOfBlocks(BadBlockMgr& scheme, u32 dut, u32 index) {
    scheme.FailDut(dut, "Not enough blocks in partition %u on DUT%u \n", index, SocketOfDut(dut));
}

}  // namespace nandgang
