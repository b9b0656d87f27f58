// Two OKNFS drivers of 1024 blocks. Each skips through 991 image blocks and 32 spares, and lists its bad blocks in
// its last block, which takes the place of a 992nd image block.
#include "bbm/BBMgr_Skip.h"
#include "bbm/pages.h"
#include "bbm/registry.h"
#include "ecc/gf_rs10_ecc.h"

namespace nandgang {
namespace {

constexpr u32 kDrivers = 2;
constexpr u32 kDriverBlocks = 1024;
constexpr u32 kDriverSpares = 32;
constexpr u32 kDriverImageBlocks = kDriverBlocks - kDriverSpares;

// The table, in page 0 of its block. Numbers have 32 bits, big-endian; all else is 0xFF.
//
// bytes      content
// 0-7        "OKNFS010"
// 8-11       number of the driver's bad blocks
// then       those blocks, counted from the start of the device
// 504-511    "OKNFS010"
// 520-527    the code of bytes 0-519
constexpr std::string_view kSignature = "OKNFS010";
constexpr u32 kTrailerOffset = 504;

// A driver's blocks without its table block, which follows them.
constexpr BlockRange DataBlocks(u32 driver) {
    return {driver * kDriverBlocks, kDriverBlocks - 1};
}

constexpr bool IsTable(u32 logical) {
    return logical % kDriverImageBlocks == kDriverImageBlocks - 1;
}

class BBMgr_Fuj_Skip : public BBMgr_Skip {
public:
    using BBMgr_Skip::BBMgr_Skip;
    ~BBMgr_Fuj_Skip() override { dbgprintf("BBMgr_Fuj_Skip: dtor\n"); }

    void Initialize() override {
        RequireGeometry(m_dev_blocks >= kDrivers * kDriverBlocks && m_page_sz_bytes >= kSectorWithSpareBytes,
                        "at least 2048 blocks with pages of at least 528 bytes");
        RequireGeometry(m_max_bad_blocks == kDrivers * kDriverSpares, "an allowance of exactly 64 bad blocks");
        BadBlockMgr::Initialize();
    }

    int ReportBadBlock(u16 dut_mask, u32 blk) override {
        RequireInitialized();
        for (u32 dut : kDuts) {
            if (!HasDut(dut_mask, dut)) continue;
            if (!HasSpareFor(dut, blk)) {
                FailForSpares(dut, blk);
                continue;
            }
            CheckPosition(dut, blk);
            if (StopRequested() != 0) break;
            m_bad_list[dut].Add(blk);
        }
        return StopRequested();
    }

    u32 NumBlocksProgGet() override { return std::min(m_img_blocks, kDrivers * kDriverImageBlocks); }

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override {
        const BlockRange driver = DataBlocks(logical / kDriverImageBlocks);
        const u32 home = driver.first + logical % kDriverImageBlocks;
        for (u32 dut : kDuts) phys[dut] = IsTable(logical) ? driver.End() : BadBlocks(dut).SkipWithin(home, driver);
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        if (!IsTable(blk)) return BadBlockMgr::PageDataGet(blk, page, info);
        return page == 0 ? m_tables.Serve(blk / kDriverImageBlocks) : ServedPage::Shared(BlankPage());
    }

private:
    // Each driver has spares for its own bad blocks only. A block outside both is failed for its place.
    bool HasSpareFor(u32 dut, u32 bad_block) const {
        return BadBlocks(dut).Count() < m_max_bad_blocks && !IsDriverFull(dut, bad_block / kDriverBlocks);
    }

    bool IsDriverFull(u32 dut, u32 driver) const {
        return driver < kDrivers && BadBlocks(dut).CountIn(DataBlocks(driver)) >= kDriverSpares;
    }

    void FailForSpares(u32 dut, u32 bad_block) {
        const u32 needed = BadBlocks(dut).Count() + 1;
        dbgprintf("Too many bad blocks on Skt%u, need:%u blocks\n", SocketOfDut(dut), needed);
        const u32 driver = bad_block / kDriverBlocks;
        if (IsDriverFull(dut, driver)) {
            FailUnfitDut(dut, "Too many bad blocks in blocks %u-%u, which have %u spares", DataBlocks(driver).first,
                         DataBlocks(driver).Last(), kDriverSpares);
        } else {
            FailUnfitDut(dut, "Too many bad blocks, need:%u blocks", needed);
        }
    }

    void CheckPosition(u32 dut, u32 bad_block) {
        const u32 driver = bad_block / kDriverBlocks;
        if (driver >= kDrivers) {
            dbgprintf("A block was found outside of either driver on skt %u\n", dut + 1);
            FailDut({dut, 0});
        } else if (!DataBlocks(driver).Contains(bad_block)) {
            dbgprintf("A BMT is bad on socket %u , device fails.\n", dut + 1);
            FailDut({dut, 0});
        }
    }

    void PrepareDevice(u32 dut) override {
        for (u32 driver = 0; driver < kDrivers; ++driver) BMTBufferGenerate(dut, driver);
    }

    void BMTBufferGenerate(u32 dut, u32 driver) {
        PageWriter table(*this, m_tables.Fresh(dut, driver), ByteOrder::Big);
        table.Text(kSignature).U32(BadBlocks(dut).CountIn(DataBlocks(driver)));
        for (const BB_LIST_ENTRY& bad : BadBlocks(dut).EntriesIn(DataBlocks(driver))) table.U32(bad.block);
        table.At(kTrailerOffset).Text(kSignature);
        FujMakeECC512(table);
    }

    static void FujMakeECC512(PageWriter& table) {
        table.At(kGfRs10DataBytes).Copy(GfRs10Ecc(table.Sector<kGfRs10DataBytes>()));
    }

    DutPages m_tables{*this, kDrivers};
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Fuj_Skip, 27, "Fuj_Skip", BBMgr_Fuj_Skip);

}  // namespace nandgang
