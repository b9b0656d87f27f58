// Skipping for an image that fills only a private area at the start of a large-page device. The setting bounds
// the number of image blocks; bad blocks may push them beyond the area.
#include "bbm/BBMgr_Skip.h"
#include "bbm/registry.h"

namespace nandgang {
namespace {

class BBMgr_Skip_PRA : public SkipScheme {
public:
    using SkipScheme::SkipScheme;
    ~BBMgr_Skip_PRA() override { dbgprintf("BBMgr_Skip_PRA: dtor\n"); }

    void Initialize() override {
        dbgprintf("BBMgr_Skip_PRA::Initialize ()\n");
        BadBlockMgr::Initialize();
        RequireLargePageSpare();

        m_private_blocks = RequiredSetting("Blocks of Private Area", "Missed Special Feature 'Blocks of Private Area'");
        if (m_private_blocks > GuaranteedGoodBlocks()) {
            RaiseError(ERR_CONFIG, "the value of 'Blocks of Private Area' is over range!");
        }
        dbgprintf("Blocks of Private Area=#%u\n", m_private_blocks);
    }

    u32 NumBlocksProgGet() override { return std::min(m_img_blocks, m_private_blocks); }

private:
    u32 m_private_blocks = 0;
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Skip_PrivateArea, 107, "Skip Bad Blocks within PrivateArea", BBMgr_Skip_PRA);

}  // namespace nandgang
