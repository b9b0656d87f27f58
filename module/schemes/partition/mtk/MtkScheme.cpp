#include "schemes/partition/mtk/MtkScheme.h"

namespace nandgang {

void MtkScheme::UseSpareFormat(const MtkSpareFormat& format) {
    const u32 spare_bytes_needed = format.large_page ? 64 : 16;
    RequireGeometry(m_mainarea_sz_bytes >= kSectorBytes && m_spare_sz_bytes >= spare_bytes_needed,
                    "pages of at least 512 + 16 bytes, and 64 spare bytes on large pages");
    RequireGeometry(m_pages_per_block > kListPage, "at least three pages in a block");
    m_spare_format = format;
}

void MtkScheme::RecordMarkRefusalForHeadPages(bool writes_head_pages, std::optional<u32> largest_head_value) {
    if (!writes_head_pages || m_spare_format.version2) return;
    NearestErasedSpare spare = MtkPage::SmallHeadSpareNearestErased(largest_head_value);
    m_image.Reorder(spare);
    RecordMarkRefusalForWriting(16, spare);
}

BlockRange MtkScheme::ReadPartitionBlocks(u32 number) const {
    const BlockRange blocks{NumberedSetting("MTK Partition %u Start", number),
                            NumberedSetting("MTK Partition %u Size", number)};
    if (blocks.first > m_dev_blocks && blocks.first != kNoBlock) {
        RaiseError(ERR_CONFIG, "Partition Address exceeds device size.");
    }
    return blocks;
}

void MtkScheme::CheckCodePartitions(u32 list_partition) {
    if (m_code_count == 0) RaiseError(ERR_CONFIG, "Image Error: There is no code partition.");
    u32 end = 0;
    for (u32 index = 0; index < m_code_count; ++index) {
        const MtkPartition& partition = m_partitions[index];
        const BlockRange blocks = partition.blocks;
        const bool needs_block = index <= list_partition || partition.marked_enfb || partition.max_blocks != 0;
        if (!blocks.FitsIn(m_dev_blocks)) RaiseError(ERR_CONFIG, "Partition Address exceeds device size.");
        if ((needs_block && blocks.count == 0) || blocks.first < end || blocks.End() > m_fs_start) {
            RaiseError(ERR_CONFIG, "Image Error: The partition at block %u is empty or overlaps another.",
                       blocks.first);
        }
        end = blocks.End();
    }
    m_layout_end = end;
}

void MtkScheme::FindReservations(u32 first, u32 end) {
    m_reserved_end = end;
    m_first_reserved = first;
    while (HasReservations() && m_partitions[m_first_reserved].max_blocks == 0) ++m_first_reserved;
}

void MtkScheme::SelectCodeStarts() const {
    for (const MtkPartition& partition : CodePartitions()) {
        if (partition.blocks.count != 0) Select({partition.blocks.first, 1}, Selection::Program);
    }
}

void MtkScheme::DeselectGapsAfter(u32 first_partition) const {
    for (u32 index = first_partition; index < m_code_count; ++index) {
        const u32 next = index + 1 < m_code_count ? m_partitions[index + 1].blocks.first : m_fs_start;
        Deselect(BlockRange::Between(m_partitions[index].blocks.End(), next), Selection::Program);
    }
}

void MtkScheme::UseRegions(u32 logical_blocks, u64 table_offset) {
    m_regions.Load({m_fs_start, logical_blocks}, *m_fs_area, m_image, table_offset);
    m_fs_bad_allowed = m_regions.BadBlocksAllowed();
    m_layout_end = m_regions.HeadBlocks().End();
    Select(m_regions.HeadBlocks(), Selection::Program);
    Deselect(BlockRange::From(m_layout_end), Selection::Program);
}

int MtkScheme::BadBlocksReadNotify() {
    CheckBadBlockLimits();
    if (StopRequested()) return 1;
    for (u32 dut : kDuts) CheckFileSystemArea(dut);
    if (StopRequested()) return 1;
    for (u32 dut : kDuts) PrepareDevice(dut);
    return StopRequested();
}

// The block after the area counts too.
void MtkScheme::CheckFileSystemArea(u32 dut) {
    if (!m_fs_area) return;
    const u32 count = BadBlocks(dut).CountIn(BlockRange::Inclusive(m_fs_area->first, m_fs_area->End()));
    if (count <= m_fs_bad_allowed) return;
    FailDut(dut, "Found too many bad blocks in FS area: %u, on DUT%u, max allowed is %u \n", count, SocketOfDut(dut),
            m_fs_bad_allowed);
}

void MtkScheme::PrepareDevice(u32 dut) {
    m_block_map.Clear(dut);
    MapBlocks(dut);
    if (IsInPlay(dut)) CheckCodeEndsBeforeFileSystem(dut);
    if (IsInPlay(dut)) CheckPlacesAreDistinct(dut);
}

u32 MtkScheme::MapCode(u32 dut, u32 origin, u32 room_at, u32 room) {
    const u32 end = HasReservations() ? m_partitions[m_first_reserved].blocks.first : m_fs_start;
    u32 place = 0;
    for (u32 block = origin; block < end; ++block) {
        place = BadBlocks(dut).Skip(block - origin + (block >= room_at ? room : 0));
        m_block_map.Set(dut, block, place);
    }
    for (u32 index = m_first_reserved; index < m_reserved_end; ++index) place = MapReservedPartition(dut, index);
    return place;
}

// The partition follows its predecessor's reservation, or the predecessor itself where that has none.
u32 MtkScheme::MapReservedPartition(u32 dut, u32 index) {
    const MtkPartition& previous = m_partitions[index - 1];
    u32 next = previous.max_blocks != 0
                   ? m_block_map.Get(dut, previous.blocks.first) + std::min(previous.max_blocks, m_dev_blocks)
                   : m_block_map.Get(dut, previous.blocks.Last()) + 1;
    const BlockRange blocks = m_partitions[index].blocks;
    for (u32 block = blocks.first; block < blocks.End(); ++block) {
        next = BadBlocks(dut).NextGood(next);
        m_block_map.Set(dut, block, next++);
    }
    return next - 1;
}

void MtkScheme::MapRegions(u32 dut) {
    if (m_regions.Map(dut, m_block_map) || !IsInPlay(dut)) return;
    FailDut(dut, "Too many bad blocks in FS area for the highest logical block on DUT%u \n", SocketOfDut(dut));
}

void MtkScheme::FailAtFileSystemStart(u32 dut, u32 block) {
    FailDut(dut, "FS Image start after %u, on DUT%u, currently %u \n", m_fs_area->first, SocketOfDut(dut), block);
}

void MtkScheme::CheckCodeEndsBeforeFileSystem(u32 dut) {
    u32 highest = 0;
    for (const MtkPartition& partition : CodePartitions()) {
        const u32 last = m_block_map.Get(dut, partition.blocks.Last());
        if (partition.blocks.count != 0 && last != kNoBlock) highest = std::max(highest, last);
    }
    if (m_fs_area && highest >= m_fs_area->first) FailAtFileSystemStart(dut, highest);
}

// Two blocks meet when a partition outgrows its reservation, or when the image's tables name a block twice.
void MtkScheme::CheckPlacesAreDistinct(u32 dut) {
    HostArray<bool> taken(Host(), m_dev_blocks, false);
    const auto claim = [&](BlockRange blocks) {
        for (u32 block = blocks.first; block < blocks.End() && IsInPlay(dut); ++block) {
            const u32 place = m_block_map.Get(dut, block);
            if (place >= m_dev_blocks || !std::exchange(taken[place], true)) continue;
            FailDut(dut, "Partitions overlap in block %u on DUT%u \n", place, SocketOfDut(dut));
        }
    };
    for (const MtkPartition& partition : CodePartitions()) claim(partition.blocks);
    claim(BlockRange::Between(m_fs_start, m_layout_end));
}

ServedPage MtkScheme::ServeSuperBlockPage(ConstBytes source, u32 page, const MtkListing& spaces,
                                          const MtkListing& list) {
    if (page == kListHeaderPage) return Generate(source, [](MtkPage& header) { header.WriteListHeader(); });
    if (page == kSpacePage) return GenerateSealed(source, [&](MtkPage& copy) { copy.WriteSpacePage(spaces); });
    return GenerateSealed(source, [&](MtkPage& copy) { copy.WriteListPage(list); });
}

// A table that fills its last page is followed by a page without entries, which is coded like the others.
ServedPage MtkScheme::ServeBlockTablePage(ConstBytes source, BlockRange partition, u32 table_page,
                                          u32 entries_per_page) {
    const u32 first_entry = table_page * entries_per_page;
    if (first_entry > partition.count) return ServedPage::Shared(source);
    return GenerateSealed(source,
                          [&](MtkPage& copy) { copy.WriteBlockTable(partition, first_entry, entries_per_page); });
}

}  // namespace nandgang
