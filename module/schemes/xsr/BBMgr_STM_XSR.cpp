// An ST8815 that boots from an X-Loader and runs XSR with the six control blocks of GBBM 2.2.
//
//   | X-Loader | partition 0, skipping | its slack | locked area | unlocked area | reserve (RBA) |
//   0          4                       Length[0]   Start[1]      unlocked start  RBA start       device end
//
// Logical blocks are device blocks. The first six of the reserve stand for its control blocks; the others, and the
// slack behind block Length[0], have no place.
#include "bbm/BlockMap.h"
#include "bbm/registry.h"
#include "schemes/reports.h"
#include "schemes/st_boot.h"
#include "schemes/xsr/Gbbm22Scheme.h"

namespace nandgang {
namespace {

constexpr Gbbm2Format kFormat{
    .small_16bit = {.spare = SpareForm::Mark, .composition = kDoubledSector, .shared_tail = true},
    .large = {.spare = SpareForm::MarkAndXsrCode, .composition = kFourSectors, .shared_tail = true},
    .sequel_continues_map = true,
};

constexpr u32 kControlBlocks = kGbbm22Places.size();
constexpr u32 kXLoaderRecords = 6;
constexpr u16 kSecondLpcbAge = 2;

constexpr u32 kMostRows = 16;
constexpr u32 kEndOfRows = 0xFFFFFFFF;  // as a row's start

constexpr u32 kReserveAttribute = 0x30000000;
constexpr u32 kLastLockedAttribute = 0x22;
constexpr u32 kLastLockedMask = 0x00FFFFFF;
constexpr u32 kReadOnlyAttribute = 2;
constexpr u32 kReadWriteAttribute = 1;

class BBMgr_STM_XSR : public MappedScheme<Gbbm2Scheme> {
public:
    explicit BBMgr_STM_XSR(const SchemeArgs& args) : MappedScheme(args, kFormat, kGbbm22Places) {}
    ~BBMgr_STM_XSR() override { dbgprintf("BBMgr_STM_XSR: dtor\n"); }

    void Initialize() override;
    int BadBlocksReadNotify() override;

    u32 NumBlocksProgGet() override { return m_dev_blocks; }
    u32 NumBlocksReadGet() override { return GeneratedBlocks().End(); }
    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override;

private:
    using Rows = std::array<PartInfoEntry, kMostRows>;

    void InitializePartInfo();
    void NoteSpecialRow(const PartInfoEntry& row);
    void CheckPartitions() const;
    void SelectBlocks() override;

    ReserveAreas Areas() const override;
    void BMPBufferGenerate(u32 dut);
    void MapPartition0(u32 dut);
    void PCBBufferGenerate(u32 dut) override;
    void WritePartitionTables(u32 dut);

    u32 Partition0Last() const { return m_rows[0].Length; }
    u32 XsrStart() const { return m_rows[1].Start; }

    Rows m_rows{};
    u32 m_partition_num = 0;
    DutPages m_header_pages{*this};
};

void BBMgr_STM_XSR::Initialize() {
    dbgprintf("BBMgr_STM_XSR::Initialize \n");
    InitializePartInfo();
    CheckLayoutAndCountBlocks();
    CheckPartitions();
    m_max_bad_blocks = m_usRBABlkAmount - kControlBlocks;
    BadBlockMgr::Initialize();  // NOLINT(bugprone-parent-virtual-call): the areas come from the rows here

    m_pages.RequireKnownGeometry();
    m_pages.RecordMarkRefusalForWriting();
    if (!HasFsmcPages(*this)) Post("X-Loader headers are not patched on pages of %u bytes", m_mainarea_sz_bytes);
    SelectBlocks();
}

void BBMgr_STM_XSR::InitializePartInfo() {
    dbgprintf("BBMgr_STM_XSR::InitializePartInfo \n");
    for (u32 number = 0; number < kMostRows; ++number) {
        PartInfoEntry& row = m_rows[number];
        row.ID = NumberedSetting("ST770 Partition %u ID", number);
        row.Attribute = NumberedSetting("ST770 Partition %u Attribute", number);
        row.Start = NumberedSetting("ST770 Partition %u Start", number);
        row.Length = NumberedSetting("ST770 Partition %u Length", number);
        if (row.Start == kEndOfRows) break;
        NoteSpecialRow(row);
        m_partition_num = number;  // The last row describes the reserve, and stays off the tables.
    }
    dbgprintf("m_partition_num = %u, m_UnlockedAreaStartBlk = %u, m_usRBAStartNo = %u m_usRBABlkAmount = %u \n",
              m_partition_num, m_UnlockedAreaStartBlk, m_usRBAStartNo, m_usRBABlkAmount);
}

void BBMgr_STM_XSR::NoteSpecialRow(const PartInfoEntry& row) {
    if ((row.Attribute & kLastLockedMask) == kLastLockedAttribute) {
        // The target takes the block behind the partition for locked too.
        m_UnlockedAreaStartBlk = BlockRange::Inclusive(row.Start, BlockRange{row.Start, row.Length}.End()).End();
    }
    if (row.Attribute == kReserveAttribute) {
        m_usRBAStartNo = row.Start;
        m_usRBABlkAmount = row.Length;
    }
}

void BBMgr_STM_XSR::CheckPartitions() const {
    RequireImageCoversDevice();
    RequireReserveOf(kControlBlocks);
    if (XsrStart() == 0 || XsrStart() > m_usRBAStartNo) {
        RaiseError(ERR_CONFIG, "Partition 1 must start above block 0 and not beyond the RBA start");
    }
    if (Partition0Last() >= m_dev_blocks) RaiseError(ERR_CONFIG, "Partition 0 exceeds device size");
}

// All stay selected for erasing: as device blocks, those left out here take skipped blocks, replacements and LPCBs.
void BBMgr_STM_XSR::SelectBlocks() {
    Select(kXLoaderBlocks, Selection::Program);
    Deselect(BlockRange::Between(Partition0Last(), XsrStart()), Selection::Program);
    Select(GeneratedBlocks(), Selection::Program);
    Deselect(BlockRange::From(GeneratedBlocks().End()), Selection::Program);
    CommitSelection();
}

int BBMgr_STM_XSR::BadBlocksReadNotify() {
    dbgprintf("BadBlocksReadNotify \n");
    CheckBadBlockLimits();
    if (StopRequested() == 0) CheckXLoaderBlocks(*this);
    if (StopRequested() != 0) return 1;

    dbgprintf("BMPBufferGenerate \n");
    for (u32 dut : kDuts) BMPBufferGenerate(dut);
    if (StopRequested() != 0) return 1;

    dbgprintf("BMPBufferGenerate \n");
    for (u32 dut : kDuts) {
        m_pages.Clear(dut);
        if (CheckMapRoom(*this, dut, kMapEntriesPerSector)) PCBBufferGenerate(dut);
    }
    return StopRequested();
}

ReserveAreas BBMgr_STM_XSR::Areas() const {
    const u32 unlocked_start = std::max(XsrStart(), m_UnlockedAreaStartBlk);
    return {BlockRange::Between(XsrStart(), unlocked_start), BlockRange::Between(unlocked_start, m_usRBAStartNo),
            Reserve()};
}

void BBMgr_STM_XSR::BMPBufferGenerate(u32 dut) {
    m_block_map.Clear(dut);
    m_block_map.MapInPlace(dut, kXLoaderBlocks);
    MapPartition0(dut);

    CalculateReplacementBlks(dut);
    for (u32 block = XsrStart(); block < m_usRBAStartNo; ++block) {
        m_block_map.Set(dut, block, BadBlocks(dut).Replace(block));
    }
    for (u32 index = 0; index < kControlBlocks; ++index) {
        m_block_map.Set(dut, m_usRBAStartNo + index, BlockOf(dut, index));
    }
}

// The block just below partition 1 is never used.
void BBMgr_STM_XSR::MapPartition0(u32 dut) {
    const BlockRange blocks = BlockRange::Inclusive(kXLoaderBlocks.End(), Partition0Last());
    if (m_block_map.MapSkipping(dut, blocks, BlockRange::Between(blocks.first, XsrStart() - 1)) == 0) return;
    FailForBadBlockCount(*this, dut);
}

void BBMgr_STM_XSR::PCBBufferGenerate(u32 dut) {
    WriteUpcb(dut, kFirstUpcb, BlockOf(dut, kSecondUpcb));
    WriteLpcb(dut, kFirstLpcb, BlockOf(dut, kSecondLpcb));

    // The second LPCB supersedes the first: it is younger, and has no page address. Without one its code moves onto
    // spare byte 5, the mark of an 8-bit small page. The code depends on the bad blocks, and the algorithm's image
    // check, if the job has it on, refuses the page where the byte is not 0xFF.
    m_pages.Sectors(dut, kSecondLpcb).pcb =
        m_writer.PcbPage(kLpcbSignature, BlockOf(dut, kFirstLpcb), SpareLabel::NoAddress(), kSecondLpcbAge);
    WriteLockedMap(dut, kSecondLpcb, kSecondLpcbAge);

    WritePartitionTables(dut);
}

// Partition 0 is listed with its slack. Only the second LPCB's table has the job's attributes.
void BBMgr_STM_XSR::WritePartitionTables(u32 dut) {
    Rows rows = m_rows;
    const auto table = std::span(rows).first(m_partition_num);
    rows[0].Length = XsrStart();
    m_pages.Sectors(dut, kSecondLpcb).info = m_writer.XsrPartiPage(table, SpareLabel::NoAddress());

    for (PartInfoEntry& entry : rows) entry.Attribute = kReadWriteAttribute;
    rows[0].Attribute = kReadOnlyAttribute;
    m_pages.Sectors(dut, kFirstLpcb).info = m_writer.XsrPartiPage(table);
}

ServedPage BBMgr_STM_XSR::PageDataGet(u32 blk, u32 page, ImagePageInfo& info) {
    if (blk >= m_usRBAStartNo) {
        const u32 index = blk - m_usRBAStartNo;
        const bool has_content = index == kFirstUpcb || index == kFirstLpcb || index == kSecondLpcb;
        return has_content ? m_pages.Serve(index, page) : ServedPage::Shared(BlankPage());
    }
    const ConstBytes image_page = ImagePage(blk, page, info);
    if (!IsXLoaderHeader(blk, page) || !HasFsmcPages(*this)) return ServedPage::Shared(image_page);

    const XLoaderHeader header{
        .named_block = Partition0Last(), .most_records = kXLoaderRecords, .ends_at_empty_record = true};
    return ServeFsmcPatched(*this, m_header_pages, image_page,
                            [&](u32 dut, Bytes copy) { header.Patch(*this, m_block_map, dut, blk, copy); });
}

}  // namespace

NANDGANG_SCHEME(BBMgr_STM_XSR, 143, "ST8815 STM+XSR File System", BBMgr_STM_XSR);

}  // namespace nandgang
