// Skipping blocks that are marked at spare words 0 and 5 and at a third anywhere in the spare area, with a pause
// before every page.
#include "bbm/registry.h"
#include "platform/fpga.h"
#include "platform/hardware.h"
#include "schemes/skip/MarkedSkipScheme.h"

namespace nandgang {
namespace {

constexpr u32 kAcceleratedPauseMs = 1;
constexpr u32 kStandardPauseMs = 6;

class BBMgr_Skip_BBMark2 : public MarkedSkipScheme {
public:
    using MarkedSkipScheme::MarkedSkipScheme;
    ~BBMgr_Skip_BBMark2() override { dbgprintf("BBMgr_Skip_BBMark2: dtor\n"); }

    void Initialize() override {
        BadBlockMgr::Initialize();
        const u32 offset = SFValueGetPrivate("Bad Block Marker Offset");
        const u32 masks = Setting("Bad Block Mark Masks");
        if (offset >= m_spare_size) RaiseError(ERR_CONFIG, "bad block mark offset is over a spare size");
        dbgprintf("spare size = %u, word = %u, bbmark = %u\n", m_spare_size, m_dev_word_size, offset);
        UseThreeWordMark(m_spare_size, offset, MaskedTest(*this, masks));
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        if (blk >= NumBlocksProgGet() || page >= m_pages_per_block) RaiseBeyondRange(blk, page);
        const ServedPage served = BadBlockMgr::PageDataGet(blk, page, info);
        const u32 version = hw::Read32(Host().FPGARegAddrGet(fpga::FPGA_VERSION_REG)) & fpga::kVersionMask;
        os::delay(version == fpga::kVersionAccelerated ? kAcceleratedPauseMs : kStandardPauseMs);
        return served;
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Skip_BBMark2, 144, "Skip with Specail Bad Block Mark2", BBMgr_Skip_BBMark2);

}  // namespace nandgang
