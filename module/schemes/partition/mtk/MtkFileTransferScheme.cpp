#include "schemes/partition/mtk/MtkFileTransferScheme.h"

namespace nandgang {
namespace {

constexpr u32 kFileSystemFlag = 0;
constexpr u32 kCodeFlag = 1;

// The partition after the boot code holds the list of the others.
constexpr u32 kListPartition = 1;

}  // namespace

void MtkFileTransferScheme::Initialize() {
    BadBlockMgr::Initialize();
    ReadPartitions();
    m_format = ReadFormat();
    UseSpareFormat({.version2 = m_format.spare_version2,
                    .large_page = m_page_size == MtkSpareFormat::kLargePageSize,
                    .large_head_sectors = 2});
    CheckCodePartitions(kListPartition);
    if (m_format.super_block) FindReservations(kListPartition + 1, EndOfPlainCode(kListPartition + 1));
    SelectBlocks();
    RecordMarkRefusalForHeadPages(m_regions.HeadBlocks().count != 0, MtkRegions::kMostSpareBlocks);
}

void MtkFileTransferScheme::ReadPartitions() {
    m_code_count = kMtkMaxPartitions;
    for (u32 index = 0; index < kMtkMaxPartitions; ++index) {
        MtkPartition& partition = m_partitions[index];
        partition.blocks = ReadPartitionBlocks(index + 1);
        m_part_codeflag[index] = NumberedSetting("MTK Partition %u CodeFlag", index + 1);
        const u32 logical_blocks = ReadPartitionFlags(index + 1, partition);
        if (m_part_codeflag[index] != kFileSystemFlag || index > m_code_count) continue;

        m_code_count = index;
        m_has_fs = partition.blocks.first != kNoBlock;
        if (!m_has_fs) continue;
        m_fs_start = partition.blocks.first;
        m_fs_area = {m_fs_start, partition.blocks.count - partition.blocks.count % MtkRegions::kRegionBlocks};
        m_logical_blk_num = logical_blocks;
    }
}

// The first index from `first` on whose CodeFlag is not 1.
u32 MtkFileTransferScheme::EndOfPlainCode(u32 first) const {
    while (first < m_code_count && m_part_codeflag[first] == kCodeFlag) ++first;
    return first;
}

void MtkFileTransferScheme::SelectBlocks() {
    SelectCodeStarts();
    if (!m_has_fs && !HasReservations()) return;
    DeselectGapsAfter(HasReservations() ? m_first_reserved : m_code_count - 1);
    if (m_has_fs) {
        const u32 table_block = m_fs_start + m_logical_blk_num + m_fs_area->count / MtkRegions::kRegionBlocks;
        UseRegions(m_logical_blk_num, ImageOffset(table_block));
    }
    CommitSelection();
}

void MtkFileTransferScheme::MapBlocks(u32 dut) {
    MapCode(dut, 0);
    MapRegions(dut);
}

void MtkFileTransferScheme::BlockNumTranslate(u32 logical, PhysBlocks& phys) {
    MtkScheme::BlockNumTranslate(logical, phys);
    for (u32 dut : kDuts) {
        if (GivesWayToReservations(dut, logical)) phys[dut] = kNoBlock;
        if (phys[dut] == kNoBlock) dbgprintf("unused %u blk in %u has called\n", logical, dut);
    }
}

// The gap before the first reserved partition may run into that partition. Its blocks stay in the map all the
// same, because a block table names the block past its partition.
bool MtkFileTransferScheme::GivesWayToReservations(u32 dut, u32 logical) const {
    if (!HasReservations()) return false;
    const u32 reserved_start = m_partitions[m_first_reserved].blocks.first;
    const BlockRange gap = BlockRange::Between(m_partitions[m_first_reserved - 1].blocks.End(), reserved_start);
    return gap.Contains(logical) && m_block_map.Get(dut, logical) >= m_block_map.Get(dut, reserved_start);
}

ServedPage MtkFileTransferScheme::PageDataGet(u32 blk, u32 page, ImagePageInfo& info) {
    const ConstBytes source = ImagePage(blk, page, info);
    if (blk == 0 && page == 0) {
        const BlockRange boot{0, m_partitions[0].blocks.count};
        return GenerateSealed(source, [&](MtkPage& copy) { copy.WriteBootHeader(boot, m_block_map); });
    }
    if (IsStartOfCodePartition(blk, kListPartition)) {
        if (m_format.super_block && page <= kListPage) {
            const MtkListing listing{m_partitions, kListPartition + 1, m_code_count};
            return ServeSuperBlockPage(source, page, listing, listing);
        }
        if (!m_format.super_block && page == m_pages_per_block - 1) {
            const MtkListing listing{m_partitions, kListPartition, m_code_count};
            return GenerateSealed(source, [&](MtkPage& copy) { copy.WriteListPage(listing, m_format.short_count); });
        }
    }
    for (u32 index = 0; index < m_code_count; ++index) {
        const MtkPartition& partition = m_partitions[index];
        if (blk == partition.blocks.first && partition.marked_enfb && m_part_codeflag[index] == kCodeFlag) {
            return ServeBlockTablePage(source, partition.blocks, page, m_page_size / MtkImage::kWordBytes);
        }
    }
    if (page == 0 && m_regions.HeadBlocks().Contains(blk)) {
        return Generate(source, [&](MtkPage& copy) { WriteRegionHead(copy, blk - m_regions.HeadBlocks().first); });
    }
    return ServedPage::Shared(source);
}

void MtkFileTransferScheme::WriteRegionHead(MtkPage& page, u32 region) {
    const u32 spare_blocks = m_regions.SpareBlocks(page.Dut(), region);
    page.WriteRegionHead(spare_blocks);
    page.SealHead(m_spare_format, spare_blocks);
}

}  // namespace nandgang
