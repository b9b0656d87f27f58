// A boot area that skips bad blocks into a reserve below block 500, and its map in the first good block from 500 on.
#include "bbm/BlockMap.h"
#include "bbm/MarkProgram.h"
#include "bbm/pages.h"
#include "bbm/registry.h"
#include "ecc/hamming_3b256.h"

namespace nandgang {
namespace {

constexpr u32 kTableBlock = 500;
constexpr u32 kTablePages = 2;
constexpr u32 kEntryBytes = 2;

class BBMgr_SkipBBTable : public BadBlockMgr {
public:
    using BadBlockMgr::BadBlockMgr;
    ~BBMgr_SkipBBTable() override { dbgprintf("BBMgr_SkipBBTable: dtor\n"); }

    void Initialize() override {
        m_boot_blocks = SFValueGetPrivate("BootCode SizeBlock");
        dbgprintf("Bootcode_size = %u\n", m_boot_blocks);
        if (m_boot_blocks > kTableBlock) RaiseError(ERR_CONFIG, "boot code size should smaller than 500");
        BadBlockMgr::Initialize();

        BusWordTest(*this);  // Only for its check of the bus: the mark is in the low bytes on either width.
        m_special_bbmark = MarkProgram(*this).Test(6, SBBM_AND_LOW).Test(7, SBBM_AND_LOW).Take();
        RequireImageFitsDevice();
        RequireGeometry(m_dev_blocks > kTableBlock, "a device of more than 500 blocks");
    }

    u32 NumBlocksProgGet() override { return kTableBlock + 1; }
    u32 NumBlocksReadGet() override { return m_boot_blocks; }

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override {
        for (u32 dut : kDuts) {
            if (logical > kTableBlock) Post("Not used block %u called \n", logical);
            phys[dut] = logical == kTableBlock ? BadBlocks(dut).NextGood(kTableBlock) : m_boot_map.Get(dut, logical);
        }
    }

    int BadBlocksReadNotify() override {
        Select({kTableBlock, 1}, Selection::Program);
        Deselect(Reserve(), Selection::Program);
        CommitSelection();
        return BadBlockMgr::BadBlocksReadNotify();
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        if (blk != kTableBlock || page >= kTablePages) return BadBlockMgr::PageDataGet(blk, page, info);
        for (u32 dut : kDuts) WriteTablePage(dut, page);
        return m_table_image.Serve();
    }

private:
    BlockRange Reserve() const { return BlockRange::Between(m_boot_blocks, kTableBlock); }

    void PrepareDevice(u32 dut) override {
        m_boot_map.MapSkipping(dut, {0, m_boot_blocks}, {0, kTableBlock});
        const u32 bad_count = BadBlocks(dut).Count();
        if (bad_count < Reserve().count) return;
        FailDut({dut, 0}, "Reserved block array too small, too many bad blocks, need:%u blocks on DUT%u \n", bad_count,
                dut + 1);
    }

    // bytes      content
    // main area  each boot block's place in 16 bits, little-endian, then 0xFF; page 1 goes on where page 0 ends
    // spare 0-2  code of main bytes 0-255
    // spare 3-5  code of main bytes 256-511
    void WriteTablePage(u32 dut, u32 page) {
        PageWriter table(*this, m_table_image.Fresh(dut));
        u32 logical = page * m_mainarea_sz_bytes / kEntryBytes;
        while (table.Offset() < m_mainarea_sz_bytes) table.U16(m_boot_map.Get(dut, logical++));
        for (u32 offset : {0U, kHalfSectorBytes}) table.Copy(Make3BYTEECC(table.Sector<kHalfSectorBytes>(offset)));
    }

    BlockMap m_boot_map{*this, kTableBlock};
    DutPages m_table_image{*this};
    u32 m_boot_blocks = 0;
};

}  // namespace

NANDGANG_SCHEME(BBMgr_SkipBBTable, 10, "Hakone Boot Program", BBMgr_SkipBBTable);

}  // namespace nandgang
