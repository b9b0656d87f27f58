// What the MTK schemes share: code partitions at the start of the device, a file system further on, the checks
// that keep them apart, and the serving of generated pages.
#pragma once

#include "bbm/BlockMap.h"
#include "schemes/partition/BBMgr_Qualcomm.h"
#include "schemes/partition/mtk/MtkPage.h"
#include "schemes/partition/mtk/MtkRegions.h"

namespace nandgang {

class MtkScheme : public MappedScheme<BBMgr_Qualcomm> {
public:
    MtkScheme(const SchemeArgs& args, bool pairs_swapped) : MappedScheme(args), m_image(*this, pairs_swapped) {}

    u32 NumBlocksProgGet() override { return std::max(GuaranteedGoodBlocks(), m_layout_end); }
    int BadBlocksReadNotify() override;

protected:
    // The super block's pages, where the layout has one.
    enum SuperBlockPage : u32 { kListHeaderPage, kSpacePage, kListPage };

    // Fills the DUT's map, which is empty; the DUT may be out of play.
    virtual void MapBlocks(u32 dut) = 0;

    // What the generated pages tell the target for each image block.
    virtual const BlockMap& TargetNumbers() const { return m_block_map; }

    void UseSpareFormat(const MtkSpareFormat& format);
    // On a small page the first spare format puts the code of a head page at spare byte 0, over the mark of a
    // 16-bit device, and its head value at byte 12. The high four bits of each 16-bit word of the code are always
    // 0, and so are the bits of the head value above the largest. Records the refusal of a program or verify
    // where the algorithm would read that as a mark (BadBlockMgr::RecordMarkRefusalForWriting).
    void RecordMarkRefusalForHeadPages(bool writes_head_pages, std::optional<u32> largest_head_value);
    BlockRange ReadPartitionBlocks(u32 number) const;

    // Error 553 unless there are code partitions, and they follow each other below the file system. One may be
    // empty if it lies behind the list and has neither a block table nor a reservation.
    void CheckCodePartitions(u32 list_partition);
    std::span<const MtkPartition> CodePartitions() const { return std::span(m_partitions).first(m_code_count); }
    bool IsStartOfCodePartition(u32 blk, u32 index) const {
        return index < m_code_count && blk == m_partitions[index].blocks.first;
    }

    // Of the partitions from `first` up to `end`, the first with a reservation and all after it are placed one by one.
    void FindReservations(u32 first, u32 end);
    bool HasReservations() const { return m_first_reserved < m_reserved_end; }

    void SelectCodeStarts() const;
    void DeselectGapsAfter(u32 first_partition) const;

    // Loads the regions, selects their heads and deselects all that follows.
    void UseRegions(u32 logical_blocks, u64 table_offset);

    // Skips bad blocks, with image block `origin` at the device's start and `room` good blocks left free before
    // image block `room_at`. Answers the place of the last block mapped.
    u32 MapCode(u32 dut, u32 origin, u32 room_at = kNoBlock, u32 room = 0);
    void MapRegions(u32 dut);

    // Fails a DUT because of a block on the wrong side of the file system's start.
    void FailAtFileSystemStart(u32 dut, u32 block);

    // Serves each DUT its own copy of `source`, after `edit(MtkPage&)` in the target's byte order.
    template <typename Edit>
    ServedPage Generate(ConstBytes source, Edit edit) {
        return m_page_buf.ServeOverlaid(source, [&](u32 dut, Bytes copy) {
            m_image.Reorder(copy);
            MtkPage page(*this, copy, TargetNumbers(), dut);
            edit(page);
            m_image.Reorder(copy);
        });
    }

    template <typename Edit>
    ServedPage GenerateSealed(ConstBytes source, Edit edit) {
        return Generate(source, [&](MtkPage& page) {
            edit(page);
            page.Seal(m_spare_format);
        });
    }

    ServedPage ServeSuperBlockPage(ConstBytes source, u32 page, const MtkListing& spaces, const MtkListing& list);

    // Page `table_page` of a partition's block table, or `source` as it is when the table has ended before it.
    ServedPage ServeBlockTablePage(ConstBytes source, BlockRange partition, u32 table_page, u32 entries_per_page);

    const MtkImage m_image;
    MtkPartitions m_partitions;
    u32 m_code_count = 0;
    u32 m_first_reserved = 0;
    u32 m_layout_end = 0;  // the image block after the last that has a use

    bool m_has_fs = false;
    u32 m_fs_start = m_dev_blocks;        // in the image
    std::optional<BlockRange> m_fs_area;  // on the device, where the settings say so
    u32 m_fs_bad_allowed = 0;
    MtkRegions m_regions{*this};

    MtkSpareFormat m_spare_format;
    DutPages m_page_buf{*this};

private:
    void CheckFileSystemArea(u32 dut);
    void PrepareDevice(u32 dut) override;
    u32 MapReservedPartition(u32 dut, u32 index);
    void CheckCodeEndsBeforeFileSystem(u32 dut);
    void CheckPlacesAreDistinct(u32 dut);

    u32 m_reserved_end = 0;
};

}  // namespace nandgang
