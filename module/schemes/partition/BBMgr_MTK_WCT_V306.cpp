// The later MTK format, whose image carries more of the layout. An FMD 4 image has its file system in regions; an
// FMD 5 image has a table of the blocks that its code may use, and its file system in segments. The format sizes
// its pages in bytes, and on a 16-bit bus the target sees each pair of bytes exchanged.
#include "bbm/registry.h"
#include "schemes/partition/Fmd5BlockTable.h"
#include "schemes/partition/Fmd5FileSystem.h"
#include "schemes/partition/mtk/MtkExHeader.h"
#include "schemes/partition/mtk/MtkScheme.h"

namespace nandgang {
namespace {

constexpr u32 kFmd5Version = 0x500;

// The low bits of "Feature set".
enum class Mode : u32 {
    Unlisted = 0,    // no page lists the partitions
    ExHeader = 1,    // a second boot stage, then a super block; the file system is among the partitions
    SuperBlock = 2,  // reservations and a super block
    Plain = 3,       // a list page
};
constexpr u32 kModeMask = 3;

enum Attribute : u32 {
    kBlockTable = 1 << 0,
    kReserved = 1 << 1,
    kFileSystem = 1 << 2,
    kHeadsList = 1 << 3,
    kUImage = 1 << 4,
    kTableFromPage1 = 1 << 5,
};

class BBMgr_MTK_WCT_V306 : public MtkScheme {
public:
    explicit BBMgr_MTK_WCT_V306(const SchemeArgs& args) : MtkScheme(args, args.params.word_bits == 16) {}

    void Initialize() override;
    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override;

private:
    void ReadFileSystemSettings();
    void ReadPartitions();
    void CheckUImage() const;
    void LoadRegions();
    void LoadSegments();

    void MapBlocks(u32 dut) override { m_fmd5 ? FMD5MapBlocks(dut) : FMD4MapBlocks(dut); }
    void FMD4MapBlocks(u32 dut);
    void FMD5MapBlocks(u32 dut);
    void CheckSegmentsStartInArea(u32 dut);

    const BlockMap& TargetNumbers() const override { return m_fmd5 ? m_block_table->Indexes() : m_block_map; }
    ServedPage ServeBootHeader(ConstBytes source);
    ServedPage ServeSuperBlock(ConstBytes source, u32 page);
    ServedPage ServeCodePage(ConstBytes source, u32 blk, u32 page);
    ServedPage ServeFileSystemPage(ConstBytes source, u32 blk, u32 page);

    bool HasSuperBlock() const { return m_mode == Mode::ExHeader || m_mode == Mode::SuperBlock; }
    u32 ListPartition() const { return m_mode == Mode::ExHeader ? 2 : 1; }
    bool HasAttribute(u32 index, Attribute attribute) const { return (m_part_attr[index] & attribute) != 0; }
    bool HasUImage() const { return m_mode == Mode::ExHeader && HasAttribute(m_code_count - 1, kUImage); }
    u32 ListedEnd() const { return m_code_count - (HasUImage() ? 1 : 0); }
    u64 TableEntriesOffset() const { return u64{m_map_table_offset} + MtkImage::kWordBytes; }

    // No partition up to the list's has a block table, nor has the one that follows a super block.
    u32 FirstTablePartition() const { return ListPartition() + (HasSuperBlock() ? 2 : 1); }

    bool m_fmd5 = false;
    Mode m_mode = Mode::Unlisted;
    u32 m_map_table_offset = 0;
    u32 m_fs_logical = 0;
    u32 m_fs_part_count = 0;
    std::array<u32, kMtkMaxPartitions> m_part_attr{};
    std::optional<MtkExHeader> m_ex_header;
    std::optional<Fmd5BlockTable> m_block_table;
    Fmd5FileSystem m_segments{*this, m_image};
    HostArray<u8> m_saved_page;  // what every region head starts from
};

void BBMgr_MTK_WCT_V306::Initialize() {
    BadBlockMgr::Initialize();
    m_fmd5 = SFValueGetPrivate("FMD Version") == kFmd5Version;
    UseSpareFormat({.version2 = SFValueGetPrivate("ECC Version") == 2,
                    .large_page = m_mainarea_sz_bytes == MtkSpareFormat::kLargePageSize});
    m_mode = static_cast<Mode>(SFValueGetPrivate("Feature set") & kModeMask);
    m_map_table_offset = SFValueGetPrivate("Map Table Offset");
    if (m_mode != Mode::ExHeader) ReadFileSystemSettings();
    ReadPartitions();
    CheckCodePartitions(ListPartition());

    if (m_mode == Mode::ExHeader) {
        CheckUImage();
        if (ListedEnd() <= ListPartition()) RaiseError(ERR_CONFIG, "Image Error: There is no super block partition.");
        m_ex_header.emplace(*this, m_image, m_partitions[1].blocks);
    }
    if (m_fmd5) {
        m_block_table.emplace(*this, m_image, TableEntriesOffset(), m_partitions[0].blocks);
        if (m_has_fs) LoadSegments();
    } else {
        if (HasSuperBlock()) FindReservations(m_mode == Mode::ExHeader ? kMtkPartitionAfterRoom + 1 : 2, m_code_count);
        if (m_fs_area) LoadRegions();
    }

    Deselect({0, m_partitions[0].blocks.first}, Selection::Program);
    SelectCodeStarts();
    DeselectGapsAfter(0);
    CommitSelection();
    const bool has_mapping_tables =
        m_mode == Mode::ExHeader &&
        std::ranges::any_of(m_segments.Segments(), [](const auto& segment) { return segment.table_bytes != 0; });
    // A region head has the head value 0, a mapping table none.
    const bool has_region_heads = m_regions.HeadBlocks().count != 0;
    RecordMarkRefusalForHeadPages(has_region_heads || has_mapping_tables,
                                  has_mapping_tables ? std::nullopt : std::optional<u32>(0));
}

void BBMgr_MTK_WCT_V306::ReadFileSystemSettings() {
    const u32 start = SFValueGetPrivate("FielSystem Start Block");
    m_has_fs = start != kNoBlock;
    if (!m_has_fs) return;
    if (start > m_dev_blocks) RaiseError(ERR_CONFIG, "Partition Address exceeds device size.");
    m_fs_start = start;
    m_fs_logical = m_image.Word(m_map_table_offset);
    m_fs_area = {SFValueGetPrivate("FielSystem Start Physical Block"),
                 SFValueGetPrivate("FileSystem Physical number of Blocks")};
}

void BBMgr_MTK_WCT_V306::ReadPartitions() {
    const u32 count = SFValueGetPrivate("Max Partitions");
    if (count == 0) RaiseError(ERR_CONFIG, "Image Error: Number of Partitions set to 0.");
    if (count > kMtkMaxPartitions) RaiseError(ERR_CONFIG, "Image Error: More than %u Partitions.", kMtkMaxPartitions);

    m_code_count = count;
    for (u32 index = 0; index < count; ++index) {
        const BlockRange blocks = ReadPartitionBlocks(index);
        m_part_attr[index] = NumberedSetting("MTK Partition %u Attribute", index);
        m_partitions[index] = {.blocks = blocks,
                               .max_blocks = NumberedSetting("MTK Partition %u Max Blks", index),
                               .marked_enfb = HasAttribute(index, kBlockTable),
                               .marked_resb = HasAttribute(index, kReserved),
                               .heads_list = HasAttribute(index, kHeadsList)};
        if (m_mode == Mode::ExHeader && !m_has_fs && HasAttribute(index, kFileSystem)) {
            m_has_fs = true;
            m_code_count = index;
            m_fs_start = std::min(blocks.first, m_dev_blocks);
        }
    }
    m_fs_part_count = count - m_code_count;
}

void BBMgr_MTK_WCT_V306::CheckUImage() const {
    for (u32 index = 0; index + 1 < m_code_count; ++index) {
        if (HasAttribute(index, kUImage)) RaiseError(ERR_CONFIG, "U-Image is not the last code image");
    }
}

void BBMgr_MTK_WCT_V306::LoadRegions() {
    if (m_map_table_offset < m_page_sz_bytes) {
        RaiseError(ERR_CONFIG, "Image Error: There is no region head page before the Map Table Offset.");
    }
    m_saved_page = HostArray<u8>(Host(), m_page_sz_bytes);
    m_image.Copy(m_map_table_offset - m_page_sz_bytes, m_saved_page);
    UseRegions(m_fs_logical, TableEntriesOffset());
}

void BBMgr_MTK_WCT_V306::LoadSegments() {
    if (m_mode == Mode::ExHeader) {
        m_segments.MakeFSData(std::span(m_partitions).subspan(m_code_count, m_fs_part_count), m_max_bad_blocks);
        m_segments.CheckMappingTables();
    } else {
        const std::array whole{MtkPartition{.blocks = {m_fs_start, m_fs_logical}}};
        m_segments.MakeFSData(whole, m_max_bad_blocks);
        // Segments count as regions here. Larger ones are limited by their pools alone.
        const u32 capacity = static_cast<u32>(m_segments.Segments().size()) * MtkRegions::kLogicalBlocksPerRegion;
        m_fs_bad_allowed = capacity >= m_fs_logical ? capacity - m_fs_logical : m_dev_blocks;
    }

    for (const Fmd5FileSystem::Segment& segment : m_segments.Segments()) {
        if (segment.start < m_fs_start) RaiseError(ERR_CONFIG, "Image Error: The partitions are out of order.");
        Deselect(BlockRange::Between(m_layout_end, segment.head), Selection::Program);
        Select({segment.head, 1}, Selection::Program);
        m_layout_end = segment.Data().End();
    }
    Deselect(BlockRange::From(m_layout_end), Selection::Program);
}

void BBMgr_MTK_WCT_V306::FMD4MapBlocks(u32 dut) {
    if (m_mode == Mode::ExHeader && m_has_fs) {
        if (IsInPlay(dut)) FailDut(dut, "Format 3 does not use FMD4x \n");
        return;
    }
    const u32 last_mapped =
        MapCode(dut, m_partitions[0].blocks.first, m_partitions[kMtkPartitionAfterRoom].blocks.first,
                m_mode == Mode::ExHeader ? kMtkRoomBlocks : 0);
    if (!m_has_fs) return;
    if (IsInPlay(dut) && last_mapped > m_fs_area->first) FailAtFileSystemStart(dut, last_mapped);
    MapRegions(dut);
}

void BBMgr_MTK_WCT_V306::FMD5MapBlocks(u32 dut) {
    if (!IsInPlay(dut)) return;
    if (!m_block_table->MapCode(dut, CodePartitions(), m_block_map)) {
        FailDut(dut, "The block table has too few good blocks on DUT%u \n", SocketOfDut(dut));
    } else if (!m_segments.Map(dut, m_block_map)) {
        FailDut(dut, "Found too many bad blocks on DUT%u, Can not allocate FS remap block \n", SocketOfDut(dut));
    } else if (m_fs_area) {
        CheckSegmentsStartInArea(dut);
    }
}

void BBMgr_MTK_WCT_V306::CheckSegmentsStartInArea(u32 dut) {
    for (const Fmd5FileSystem::Segment& segment : m_segments.Segments()) {
        const u32 place = m_block_map.Get(dut, segment.Data().first);
        if (segment.data_blocks != 0 && place < m_fs_area->first) FailAtFileSystemStart(dut, place);
    }
}

ServedPage BBMgr_MTK_WCT_V306::PageDataGet(u32 blk, u32 page, ImagePageInfo& info) {
    const ConstBytes source = ImagePage(blk, page, info);
    if (IsStartOfCodePartition(blk, 0) && page == 0) return ServeBootHeader(source);
    if (IsStartOfCodePartition(blk, ListPartition())) {
        if (HasSuperBlock() && page <= kListPage) return ServeSuperBlock(source, page);
        if (m_mode == Mode::Plain && page == m_pages_per_block - 1) {
            const MtkListing listing{m_partitions, ListPartition(), m_code_count};
            return GenerateSealed(source, [&](MtkPage& copy) { copy.WriteListPage(listing); });
        }
    }
    if (m_ex_header && m_ex_header->LiesIn(blk, page)) {
        return GenerateSealed(source, [&](MtkPage& copy) { m_ex_header->Write(copy, page); });
    }
    return blk < m_fs_start ? ServeCodePage(source, blk, page) : ServeFileSystemPage(source, blk, page);
}

// The header names the blocks up to the next partition.
ServedPage BBMgr_MTK_WCT_V306::ServeBootHeader(ConstBytes source) {
    const BlockRange own = m_partitions[0].blocks;
    const BlockRange boot = m_code_count > 1 ? BlockRange::Between(own.first, m_partitions[1].blocks.first) : own;
    return GenerateSealed(source, [&](MtkPage& copy) {
        copy.WriteBootHeader(boot, m_block_map);
        if (m_ex_header) m_ex_header->FoldIntoBootHeader(copy);
    });
}

// Behind a second boot stage, the list page opens with an entry for the super block itself.
ServedPage BBMgr_MTK_WCT_V306::ServeSuperBlock(ConstBytes source, u32 page) {
    const MtkListing spaces{.partitions = m_partitions,
                            .first = ListPartition() + 1,
                            .end = ListedEnd(),
                            .u_image = HasUImage() ? &CodePartitions().back() : nullptr};
    const MtkListing list{
        .partitions = m_partitions, .first = 2, .end = ListedEnd(), .hides_first = m_mode == Mode::ExHeader};
    return ServeSuperBlockPage(source, page, spaces, list);
}

ServedPage BBMgr_MTK_WCT_V306::ServeCodePage(ConstBytes source, u32 blk, u32 page) {
    for (u32 index = FirstTablePartition(); index < m_code_count && m_mode != Mode::Unlisted; ++index) {
        const u32 first_page = m_mode == Mode::ExHeader && HasAttribute(index, kTableFromPage1) ? 1 : 0;
        if (IsStartOfCodePartition(blk, index) && HasAttribute(index, kBlockTable) && page >= first_page) {
            return ServeBlockTablePage(source, m_partitions[index].blocks, page - first_page,
                                       m_mainarea_sz_bytes / MtkImage::kWordBytes);
        }
    }
    return ServedPage::Shared(source);
}

ServedPage BBMgr_MTK_WCT_V306::ServeFileSystemPage(ConstBytes source, u32 blk, u32 page) {
    if (page == 0 && m_regions.HeadBlocks().Contains(blk)) {
        return Generate(m_saved_page, [&](MtkPage& copy) {
            copy.WriteRegionHead(m_regions.SpareBlocks(copy.Dut(), blk - m_regions.HeadBlocks().first));
            copy.SealHead(m_spare_format, 0);
        });
    }
    if (m_mode != Mode::ExHeader) return ServedPage::Shared(source);
    for (const Fmd5FileSystem::Segment& segment : m_segments.Segments()) {
        if (blk != segment.head || page * m_mainarea_sz_bytes >= segment.table_bytes) continue;
        return Generate(source, [&](MtkPage& copy) {
            m_segments.WriteMappingTable(copy, segment, page);
            copy.SealHead(m_spare_format, std::nullopt);
        });
    }
    return ServedPage::Shared(source);
}

}  // namespace

NANDGANG_SCHEME(BBMgr_MTK_WCT_V306, 185, "MTK WCT/SE2/CS5 Style V306", BBMgr_MTK_WCT_V306);

}  // namespace nandgang
