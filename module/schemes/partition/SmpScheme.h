// Skipping inside partitions that the job gives in pages. The image lies as on a device without bad blocks; the
// blocks of a partition behind its data are spares that absorb its bad blocks.
#pragma once

#include "bbm/BBMgr_Skip.h"
#include "bbm/BlockMap.h"
#include "schemes/partition/QmpPartitionTable.h"

namespace nandgang {

inline constexpr QmpSettingNames kSmpSettingNames{"SMP Partition %u Start", "SMP Partition %u End",
                                                  "SMP Partition %u Length"};

class SmpScheme : public MappedScheme<BBMgr_Skip> {
public:
    using MappedScheme::MappedScheme;

    u32 NumBlocksProgGet() override { return m_dev_blocks; }

    // Only the base checks can end the job; a device that a partition does not fit is merely failed.
    int BadBlocksReadNotify() override;

protected:
    static constexpr u32 kMostOmapPartitions = 16;

    // The base's part, the table, and everything but the partitions' ProgrammedBlocks deselected.
    void InitializePartitions(u32 most_partitions);

    // The data blocks of a partition whose settings are as given, in blocks.
    virtual u32 DataBlocks(u32 /*index*/, const QmpPartition& given) const { return given.length; }
    virtual BlockRange ProgrammedBlocks(u32 index) const { return m_partitions[index].Data(); }

    QmpPartitionTable m_partitions;

private:
    QmpPartition ReadPartition(u32 index) const;
    void MapPartition(u32 dut, u32 index);
};

}  // namespace nandgang
