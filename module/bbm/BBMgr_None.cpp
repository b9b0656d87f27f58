// No bad-block handling: image block n goes to device block n, good or bad.
#include "bbm/registry.h"

namespace nandgang {
namespace {

class BBMgr_None : public BadBlockMgr {
public:
    explicit BBMgr_None(const SchemeArgs& args) : BadBlockMgr(args) { UseAlternateMarkPosition(48); }
    ~BBMgr_None() override { dbgprintf("BBMgr_None: dtor\n"); }

    u32 NumBlocksProgGet() override { return std::min(m_img_blocks, m_dev_blocks); }
    u32 NumBlocksReadGet() override { return m_img_blocks; }
    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override { phys.fill(logical); }
    int BadBlocksReadNotify() override { return 0; }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_None, 0, "None", BBMgr_None);

}  // namespace nandgang
