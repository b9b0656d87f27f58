// GBBM2 for targets that read their control data as 32-bit words of the other byte order, one sector a page
// whatever the page size.
#include "bbm/registry.h"
#include "schemes/replacement/PlainGbbm2Scheme.h"

namespace nandgang {
namespace {

constexpr Composition kEightPages = kPageRuns.EndingAt(8);
constexpr Gbbm2Format kFormat{
    .small_8bit = {SpareForm::Gbbm2SpareDW, kEightPages},
    .small_16bit = {SpareForm::Gbbm2SpareDW, kEightPages},
    .large = {SpareForm::Mark, kEightPages},
    .reverses_dwords = true,
};

constexpr u32 kTracedBlock = 2010;

class BBMgr_GBBM2_DWSwap : public PlainGbbm2Scheme {
public:
    explicit BBMgr_GBBM2_DWSwap(const SchemeArgs& args) : PlainGbbm2Scheme(args, kFormat) {}
    ~BBMgr_GBBM2_DWSwap() override { dbgprintf("BBMgr_GBBM2_DWSwap: dtor\n"); }

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override {
        if (logical == kTracedBlock) dbgprintf("2010");
        PlainGbbm2Scheme::BlockNumTranslate(logical, phys);
    }

private:
    void SelectBlocks() override {
        Select(BlockRange::Between(m_usUBABlkAmount, m_dev_blocks), Selection::Erase);
        SelectGeneratedBlocks();
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_GBBM2_DWSwap, 34, "Samsung GBBM2", BBMgr_GBBM2_DWSwap);

}  // namespace nandgang
