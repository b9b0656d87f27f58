// What the multiple-partition schemes share. The image lies as on a device without bad blocks; on each device a
// partition's data skips the bad blocks from the partition's start, so that it never moves another partition.
#pragma once

#include "bbm/BlockMap.h"
#include "bbm/MarkProgram.h"
#include "schemes/partition/BBMgr_Qualcomm.h"
#include "schemes/partition/QmpPartitionTable.h"

namespace nandgang {

class QmpScheme : public MappedScheme<BBMgr_Qualcomm> {
public:
    using MappedScheme::MappedScheme;

    u32 NumBlocksProgGet() override { return m_dev_blocks; }

    // Only the base checks can end the job; a device that a partition does not fit is merely failed.
    int BadBlocksReadNotify() override;

protected:
    static constexpr u32 kMarkCodes = 64;

    // The base's part of Initialize, and the table read and checked.
    void InitializeTable(const QmpSettingNames& names = {});

    // The usual start of Initialize: the above, and what lies outside the partitions' data deselected.
    void InitializeKeepingSelection(const QmpSettingNames& names = {});

    // The same, but the data is programmed whether the host has selected it or not.
    void InitializeSelectingData();

    // Error 553 unless a partition is in use and, for the second, each holds its data.
    void RequireUsedPartition() const;
    void RequireSoundTable() const;

    // Error 553 for a mark that reaches beyond the spare area.
    void UseMark(HostArray<u16> program);

    // Deselects every block that no partition's ProgrammedBlocks has, without a commit.
    void DeselectGaps() const;
    virtual BlockRange ProgrammedBlocks(u32 index) const { return m_partitions[index].Data(); }

    // Rebuilds the map of every DUT: ResetMap, then CheckPartition and MapPartition for each partition in use.
    virtual void MapBlocks();
    virtual void ResetMap(u32 dut) { m_block_map.Clear(dut); }
    virtual void CheckPartition(u32 dut, u32 index);
    virtual void ReportNotEnoughBlocks(u32 dut, u32 index);
    virtual void MapPartition(u32 dut, u32 index) { MapBySkipping(dut, index); }

    // The partition's image blocks begin `image_offset` behind its Start, and each lies `image_offset` below its
    // number, on the partition's good blocks. Its spare blocks are pushed past its End.
    void MapBySkipping(u32 dut, u32 index, u32 image_offset = 0);
    u32 BadBlocksIn(u32 dut, u32 index) const;

    // The device block that a partition means by a block number.
    virtual u32 DeviceBlock(const QmpPartition& /*partition*/, u32 block) const { return block; }

    QmpPartitionTable m_partitions;
};

// The mark of the NAND flash controller that stores 528-byte sectors one behind the other. Where the spare
// area is too short for it, it is that of small pages.
HostArray<u16> NfcMarkProgram(const BadBlockMgr& scheme);

}  // namespace nandgang
