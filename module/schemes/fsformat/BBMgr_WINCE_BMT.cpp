// For a Windows CE driver that keeps the last 127 blocks as a reserve. Bad blocks are replaced from the top down,
// and page 63 of block 0 holds the relocation table, little-endian on either bus.
#include "bbm/MarkProgram.h"
#include "bbm/registry.h"
#include "schemes/fsformat/MonahansEcc.h"
#include "schemes/reports.h"

namespace nandgang {
namespace {

constexpr u32 kReserveBlocks = 127;
constexpr u32 kTablePage = 63;

// The driver computes its codes as an 8-bit controller does, whatever the bus.
constexpr u32 kEccWordSize = 1;

class BBMgr_WINCE_BMT : public BadBlockMgr {
public:
    using BadBlockMgr::BadBlockMgr;
    ~BBMgr_WINCE_BMT() override { dbgprintf("BBMgr_WINCE_BMT: dtor\n"); }

    void Initialize() override {
        dbgprintf("Initialize \n");
        BadBlockMgr::Initialize();
        RequireGeometry(m_mainarea_sz_bytes == kLargePageBytes && m_pages_per_block > kTablePage,
                        "blocks of at least 64 pages of 2048 bytes");
        RequireGeometry(m_dev_blocks > kReserveBlocks, "more than 127 blocks");
        RequireRoomForMonahansEcc(*this);
        RequireImageFitsDevice();

        PostUserBlocks(*this, Reserve().first - 1);  // Block 0 does not count.
        m_special_bbmark = SmallPageMarkProgram(*this);
    }

    u32 NumBlocksProgGet() override { return Reserve().first; }
    u32 NumBlocksReadGet() override { return Reserve().first; }

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override { TranslateReplacing(logical, phys); }

    int BadBlocksReadNotify() override {
        CheckBadBlockLimits();
        if (StopRequested() == 0) CheckReserveSuffices();

        Select({0, 1}, Selection::Program);
        Deselect(Reserve(), Selection::Program);
        CommitSelection();

        if (StopRequested() != 0) return 1;
        for (u32 dut : kDuts) BMPBufferGenerate(dut);
        return StopRequested();
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        if (blk != 0 || page != kTablePage) return BadBlockMgr::PageDataGet(blk, page, info);
        return m_work_page.ServeOverlaid(ImagePage(blk, page, info), [this](u32 dut, Bytes copy) {
            PageWriter(*this, copy).Copy(m_table.Page(dut).first(kLargePageBytes));
            WriteMonahansEcc(*this, copy, kEccWordSize);
        });
    }

private:
    BlockRange Reserve() const { return {m_dev_blocks - kReserveBlocks, kReserveBlocks}; }

    void CheckReserveSuffices() {
        for (u32 dut : kDuts) {
            if (BadBlocks(dut).Count() > kReserveBlocks) FailForBadBlockCount(*this, dut);
        }
    }

    void BMPBufferGenerate(u32 dut) {
        BadBlockList& bad_blocks = m_bad_list[dut];
        if (bad_blocks.Contains(0)) FailDut({dut, 0}, "blocks for map table or OS are bad on DUT%u", dut + 1);

        ReserveAllocator reserve(bad_blocks, Reserve());
        for (BB_LIST_ENTRY& bad : bad_blocks) bad.replacement = reserve.TakeHighest();

        // The count includes the bad blocks of the reserve, which get no pair.
        const Bytes table = m_table.Fresh(dut);
        if (bad_blocks.Count() > kReserveBlocks) return;
        WriteRelocTable(*this, table, ByteOrder::Little, bad_blocks.Count(),
                        bad_blocks.EntriesIn({0, Reserve().first}));
    }

    DutPages m_table{*this, 1, kNoMapMemory};
    DutPages m_work_page{*this, 1, kNoMapMemory};
};

}  // namespace

NANDGANG_SCHEME(BBMgr_WINCE_BMT, 78, "WinCE of Calcifer", BBMgr_WINCE_BMT);

}  // namespace nandgang
