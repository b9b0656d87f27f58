// The image fills the blocks below a copy area, into which its bad blocks go in turn. Nothing records them.
#include "bbm/registry.h"
#include "schemes/replacement/RbaScheme.h"

namespace nandgang {
namespace {

// The allowance of bad blocks is this much smaller than the area, though all of it serves for copies.
constexpr u32 kMarginBlocks = 1;

class BBMgr_Bad_Block_Copy_Area : public RbaScheme {
public:
    explicit BBMgr_Bad_Block_Copy_Area(const SchemeArgs& args) : RbaScheme(args) {}
    ~BBMgr_Bad_Block_Copy_Area() override { dbgprintf("BBMgr_Bad_Block_Copy_Area: dtor\n"); }

    void Initialize() override {
        InitializeWithReserve(kMarginBlocks);
        ReadReserveSettings();
        CheckAreas();
        m_usUBABlkAmount = m_usRBAStartNo;
        CheckCapacity(m_img_blocks - std::min(m_usRBABlkAmount, m_img_blocks));
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Bad_Block_Copy_Area, 137, "Bad Block Copy Area style", BBMgr_Bad_Block_Copy_Area);

}  // namespace nandgang
