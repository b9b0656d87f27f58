// For reading devices rather than programming them: a window of device blocks is read in place or moved to the
// start of the image, with or without its bad blocks. Nothing is skipped and no device is failed.
#include "bbm/MarkProgram.h"
#include "bbm/registry.h"

namespace nandgang {
namespace {

class BBMgr_ReadBack : public BadBlockMgr {
public:
    using BadBlockMgr::BadBlockMgr;
    ~BBMgr_ReadBack() override { dbgprintf("BBMgr_ReadBack: dtor\n"); }

    void Initialize() override {
        PostWarning();
        BadBlockMgr::Initialize();
        m_read_bad_blocks = Setting("BBM RB: Read Bad Blocks") != 0;
        m_move_read_blocks = Setting("BBM RB: Move Read Blocks") != 0;
        ReadWindow();
        ReadMarkStyle();
        PostPlan();
    }

    int BadBlocksReadNotify() override { return 0; }

    u32 NumBlocksProgGet() override {
        return m_move_read_blocks ? m_window.count : std::min(m_img_blocks, m_dev_blocks);
    }
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override {
        phys.fill(DeviceBlock(logical));
        for (u32 dut : kDuts) {
            if (IsLeftOut(dut, phys[dut]))
                dbgprintf("BlockNumTranslate Bad block at dut #%u, block #%u\n", dut, logical);
        }
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        return ServedPage::Shared(PageDataGetRead(blk, page, info));
    }

    Bytes PageDataGetRead(u32 blk, u32 page, ImagePageInfo& info) override {
        const Bytes place = BufferedPage(blk, page, info);
        if (place.empty()) RaiseOutsideBuffer(blk, page);

        const u32 block = DeviceBlock(blk);
        if (!m_window.Contains(block)) {
            if (page == 0) {
                dbgprintf(m_move_read_blocks ? "PageDataGetRead Block #%u over range B\n"
                                             : "PageDataGetRead Block #%u over range A\n",
                          blk);
            }
            return {};
        }
        for (u32 dut : kDuts) {
            if (!IsLeftOut(dut, block)) continue;
            if (page == 0) dbgprintf("PageDataGetRead Bad block at dut #%u, block #%u\n", dut, block);
            return {};
        }
        return place;
    }

private:
    u32 DeviceBlock(u32 logical) const { return m_move_read_blocks ? m_window.first + logical : logical; }
    bool IsLeftOut(u32 dut, u32 block) const { return !m_read_bad_blocks && BadBlocks(dut).Contains(block); }

    // A start out of range becomes 0, and a length out of range all that fits.
    void ReadWindow() {
        const u32 reachable = m_move_read_blocks ? m_dev_blocks : std::min(m_dev_blocks, m_img_blocks);
        const u32 from = Setting("BBM RB: Read Chip Blocks From");
        const u32 total = Setting("BBM RB: Total Read Blocks");
        m_window.first = from < reachable ? from : 0;
        const u32 most = std::min(reachable - m_window.first, m_img_blocks);
        m_window.count = total != 0 ? std::min(total, most) : most;
    }

    void ReadMarkStyle() {
        const u32 style = Setting("BBM RB: BB Mark Style");
        if (style == 0) return;
        const u32 location = RequiredSetting("BBM RB: BB Mark Location", "'BBM RB: BB Mark Location' missed");
        if (location >= m_spare_size) RaiseError(ERR_CONFIG, "'BBM RB: BB Mark Location' has bad value");
        m_special_bbmark = MarkProgram(*this).Test(location, static_cast<u16>(style)).Take();
        Post("BB mark located at #%uth of spare area, style is 0x%X\n", location, style);
    }

    void PostWarning() const {
        constexpr const char* kRule = "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";
        Post("BBMgr_ReadBack::Initialize()\n");
        Post("\n%s\n", kRule);
        Post("This BBM can only be used for 'Load Master' or 'Read Job'\n");
        Post("If you machine get dead while read or verify, Please ask Tessmark Algo Engineer\n");
        Post("wether the algo had handled the NULL return of data_p of PageDataGet() and PageDataGetRead() properly\n");
        Post("\nAnd, it's prefered to close the 'partial download' feature\n");
        Post("%s\n\n", kRule);
    }

    void PostPlan() const {
        Post("\nAccording the default settings and/or the special feature settings, \n");
        Post("This BBM will work as below information: \n");
        if (m_read_bad_blocks) {
            Post("As enabled to read the bad block, Please pay attention to the below settings:\n");
            Post("___1st, If it's a OneNand device, please disable the 'Spare Area' and 'Hardware ECC';\n");
            Post("___2nd, Verify may have errors because of the error-bits;\n\n");
        }
        Post("Only blocks #%uth ~ #%uth of the chip will be read and other location of the image file is meaningless\n",
             m_window.first, m_window.Last());
        if (m_move_read_blocks) {
            Post("#%uth ~ #%uth blocks of the chip will located from 0th ~ #%uth blocks of the image file.\n",
                 m_window.first, m_window.Last(), m_window.count - 1);
        } else {
            Post("#%uth ~ #%uth blocks of the chip will located at the same location of the image file.\n",
                 m_window.first, m_window.Last());
        }
        // clang-format off
        Post("\nPlease Note that this BBM may automatically adjust some parameters if you settings had been over range!\n");
        // clang-format on
    }

    bool m_read_bad_blocks = false;
    bool m_move_read_blocks = false;
    BlockRange m_window;  // device blocks
};

}  // namespace

NANDGANG_SCHEME(BBMgr_ReadBack, 140, "BBM_ReadBack", BBMgr_ReadBack);

}  // namespace nandgang
