// Replacement without a map: a block at or above the start of the pool says in its page 2 which one it stands for.
//
//   spare bytes 0-1   the logical block, high byte first with the host's byte-order option and else low byte first
//   spare bytes 2-3   0
#include "bbm/pages.h"
#include "bbm/registry.h"
#include "schemes/replacement/RbaScheme.h"

namespace nandgang {
namespace {

constexpr u32 kFlagPage = 2;
constexpr u32 kFlagBytes = 4;

class BBMgr_Spare_Pool : public RbaScheme {
public:
    explicit BBMgr_Spare_Pool(const SchemeArgs& args) : RbaScheme(args) {}
    ~BBMgr_Spare_Pool() override { dbgprintf("BBMgr_Spare_Pool: dtor\n"); }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        const ConstBytes data = ImagePage(blk, page, info);
        if (page != kFlagPage) return ServedPage::Shared(data);

        PhysBlocks phys;
        BlockNumTranslate(blk, phys);
        if (std::ranges::max(phys) < m_usRBAStartNo) return ServedPage::Shared(data);
        return m_flagged.ServeOverlaid(data, [&](u32 dut, Bytes copy) {
            if (phys[dut] >= m_usRBAStartNo) WriteBlockFlag(copy, blk);
        });
    }

private:
    void CheckGeometry() const override {
        RequireGeometry(m_spare_sz_bytes >= kFlagBytes && m_pages_per_block > kFlagPage,
                        "at least 3 pages a block and 4 spare bytes");
    }

    void WriteBlockFlag(Bytes page, u32 logical) const {
        dbgprintf("A block flag has been written to block %x\n", logical);
        dbgprintf("para: m_page_size=%x  m_dev_word_size=%x BMP_size=%x\n", m_page_size, m_dev_word_size,
                  m_page_sz_bytes);
        const Bytes spare = page.subspan(m_mainarea_sz_bytes);
        const ByteOrder order = Host().OptionGet(kByteSwapOption) ? ByteOrder::Big : ByteOrder::Little;
        PageWriter(*this, spare, order).U16(logical).U16(0);
        dbgprintf("Num1=%x   Num2=%x\n", spare[0], spare[1]);
    }

    DutPages m_flagged{*this};
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Spare_Pool, 68, "Spare Pool Scheme", BBMgr_Spare_Pool);

}  // namespace nandgang
