// The pages through which an MTK target finds its blocks. Each is a page of the image in which one device's block
// numbers are filled in and the spare area is coded anew. All numbers are little-endian.
#pragma once

#include "bbm/BlockMap.h"
#include "bbm/pages.h"

namespace nandgang {

inline constexpr u32 kMtkMaxPartitions = 16;

struct MtkPartition {
    BlockRange blocks{kNoBlock, 0};  // in the image
    u32 max_blocks = 0;              // the device blocks reserved for it; 0 for no reservation
    bool marked_enfb = false;
    bool marked_resb = false;
    bool heads_list = false;  // its start also goes into the list page's first entry
};

using MtkPartitions = std::array<MtkPartition, kMtkMaxPartitions>;

// The partitions that a list page or a space page describes: the indexes from `first` up to but not including `end`.
struct MtkListing {
    const MtkPartitions& partitions;
    u32 first;
    u32 end;
    bool hides_first = false;               // the list page has 0 for the start of the first
    const MtkPartition* u_image = nullptr;  // has a slot of its own in the space page
};

struct MtkSpareFormat {
    static constexpr u32 kLargePageSize = 2048;

    bool version2 = false;
    bool large_page = false;  // four sectors are coded; of any other page only the first
    u32 large_head_sectors = 4;
};

class MtkPage {
public:
    static constexpr u32 kExHeaderBytes = 128;
    using ExHeader = std::array<u8, kExHeaderBytes>;

    // `numbers` has what the target is told for each image block.
    MtkPage(const BadBlockMgr& scheme, Bytes page, const BlockMap& numbers, u32 dut)
        : m_scheme(&scheme), m_page(page), m_numbers(&numbers), m_dut(dut) {}

    u32 Dut() const { return m_dut; }
    PageWriter Writer() const { return {*m_scheme, m_page}; }

    // The boot code cannot look numbers up, so `places` always has device blocks.
    void WriteBootHeader(BlockRange boot, const BlockMap& places);
    void FoldIntoBootHeader(const ExHeader& header);
    void FillExHeader(ExHeader& header, BlockRange blocks) const;

    void WriteListHeader();
    void WriteSpacePage(const MtkListing& listing);
    void WriteListPage(const MtkListing& listing, bool short_count = false);
    void WriteBlockTable(BlockRange partition, u32 first_entry, u32 entries_per_page);
    void WriteRegionHead(u32 spare_blocks);

    // The last step of every page but the list header. Head pages are those of the file system.
    void Seal(const MtkSpareFormat& format);
    void SealHead(const MtkSpareFormat& format, std::optional<u32> head_value);

    // The spare bytes of a head page of 512 words or fewer in the first format, in the target's byte order, as near
    // to erased as its data can bring them; `largest_head_value` is empty where a head page may have none.
    static NearestErasedSpare SmallHeadSpareNearestErased(std::optional<u32> largest_head_value);

private:
    u32 NumberOf(u32 image_block) const { return m_numbers->Get(m_dut, image_block); }
    void WriteSpaceEntry(PageWriter& writer, const MtkPartition& partition) const;

    PageWriter SpareWriter() const { return {*m_scheme, m_page.subspan(m_scheme->m_mainarea_sz_bytes)}; }
    void SetSpareAreaValues(u32 sectors, u32 first_offset, u32 stride);
    void SetSpareAreaValues_Ver2(u32 sectors, bool head);
    void WriteSpareChecksum();

    const BadBlockMgr* m_scheme;
    Bytes m_page;
    const BlockMap* m_numbers;
    u32 m_dut;
};

}  // namespace nandgang
