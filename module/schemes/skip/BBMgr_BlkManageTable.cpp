// Skipping for 4000 image blocks on a small-page device of 4096, with their map in each of the two top blocks.
#include "bbm/BlockMap.h"
#include "bbm/registry.h"
#include "schemes/reports.h"
#include "schemes/skip/mtd_spare.h"

namespace nandgang {
namespace {

constexpr u32 kDeviceBlocks = 4096;
constexpr BlockRange kMappedBlocks{0, 4000};
constexpr BlockRange kTableBlocks{4094, 2};
constexpr BlockRange kDataArea{0, kTableBlocks.first};

// The table runs through the main areas of pages 0 to 15, in big-endian numbers:
//
// bytes  content
// 0-9    "odd-i P10", 0x00
// 10-11  the block after the last one that the map uses
// then   each logical block's place in 16 bits
//
// The spare areas have the MTD codes, and 0x00 in byte 4.
constexpr u32 kTablePages = 16;
constexpr char kSignature[] = "odd-i P10";
constexpr u32 kHeaderEntries = 6;
constexpr u32 kEntriesPerPage = 256;
constexpr u32 kInUseSpareByte = 4;

// Lets a DUT pass without a page of a top block that is bad on it. A blank page fails no one and stays shared, so
// that it can still be skipped as free.
void WithholdData(ServedPage& served, u32 dut) {
    if (IsErased(served.data[dut])) return;
    served.mode = BadBlockMgr::DATA_MODE_PER_SOCKET;
    served.data[dut] = {};
}

class BBMgr_BMTSkip : public BadBlockMgr {
public:
    using BadBlockMgr::BadBlockMgr;
    ~BBMgr_BMTSkip() override { dbgprintf("BBMgr_BMTSkip: dtor\n"); }

    void Initialize() override {
        BadBlockMgr::Initialize();
        m_needed_good_blk_start = 0;
        m_needed_good_blk_size = 1;
        RequireImageFitsDevice();
        RequireGeometry(m_dev_blocks == kDeviceBlocks, "a device of 4096 blocks");
        RequireGeometry(m_dev_word_size == 1 && m_page_size == kSmallPageWords && m_pages_per_block >= kTablePages,
                        "blocks of at least 16 pages of 512 bytes on an 8-bit bus");
    }

    u32 NumBlocksProgGet() override { return m_dev_blocks; }
    u32 NumBlocksReadGet() override { return m_dev_blocks; }

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override {
        if (!kTableBlocks.Contains(logical)) return m_block_map.Translate(logical, phys);
        for (u32 dut : kDuts) phys[dut] = BadBlocks(dut).Contains(logical) ? kNoBlock : logical;
    }

    int BadBlocksReadNotify() override {
        if (BadBlockMgr::BadBlocksReadNotify() != 0) return 1;
        Select({0, 1}, Selection::Program);
        Select(kTableBlocks, Selection::Program);
        Deselect(BlockRange::Between(kMappedBlocks.End(), kTableBlocks.first), Selection::Program);
        for (u32 dut : kDuts) MapTableGenerate(dut);
        return 0;
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        if (!kTableBlocks.Contains(blk)) return BadBlockMgr::PageDataGet(blk, page, info);

        ServedPage served = page < kTablePages ? m_map_page.Serve() : BadBlockMgr::PageDataGet(blk, page, info);
        for (u32 dut : kDuts) {
            dbgprintf("block table - blk = %u, page = %u\n", blk, page);
            if (page < kTablePages) WriteTablePage(dut, page);

            // One copy is enough for a device whose other top block is bad.
            if (BadBlocks(dut).Contains(blk)) WithholdData(served, dut);
        }
        return served;
    }

private:
    void PrepareDevice(u32 dut) override {
        if (BadBlocks(dut).Contains(0)) FailForBadMapBlocks(*this, dut);
        if (BadBlocks(dut).CountIn(kTableBlocks) == kTableBlocks.count) FailForBadMapBlocks(*this, dut);
    }

    void MapTableGenerate(u32 dut) {
        const u32 mapped = kMappedBlocks.count - m_block_map.MapSkipping(dut, kMappedBlocks, kDataArea);
        for (u32 logical = mapped; logical < kMappedBlocks.count; ++logical) FailForUnmappedBlock(*this, dut, logical);
    }

    void WriteTablePage(u32 dut, u32 page) {
        const Bytes bytes = m_map_page.Fresh(dut);
        PageWriter table(*this, bytes, ByteOrder::Big);
        if (page == 0) table.Text(kSignature).U8(0).U16(m_block_map.Get(dut, kMappedBlocks.Last()) + 1);
        u32 logical = page == 0 ? 0 : page * kEntriesPerPage - kHeaderEntries;
        while (table.Offset() < kSectorBytes) table.U16(m_block_map.Get(dut, logical++));

        WriteMtdSpare(*this, bytes);
        table.At(kSectorBytes + kInUseSpareByte).U8(0);
        DebugTablePage(page, bytes);
    }

    static void DebugTablePage(u32 page, ConstBytes bytes) {
        if (page == 0) {
            dbgprintf("block table/page 0 \n");
            dbgprintf("table_data = %s\n", kSignature);
        } else {
            dbgprintf("block table/LAST_PROG_BLK\n");
            dbgprintf("table_data = %x%x%x%x\n", bytes[0], bytes[1], bytes[2], bytes[3]);
        }
    }

    BlockMap m_block_map{*this, kMappedBlocks.count};
    DutPages m_map_page{*this};
};

}  // namespace

NANDGANG_SCHEME(BBMgr_BlkManageTable, 45, "SKIP CUSTOMER TYPE2", BBMgr_BMTSkip);

}  // namespace nandgang
