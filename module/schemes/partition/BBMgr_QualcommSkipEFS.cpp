// Boot code and file system, where the image's gap follows the boot code into the padding as far as that goes. So
// the padding is read and erased with the image, though not programmed.
#include "bbm/registry.h"
#include "schemes/partition/EfsScheme.h"

namespace nandgang {
namespace {

class BBMgr_QualcommSkipEFS : public EfsScheme {
public:
    using EfsScheme::EfsScheme;
    ~BBMgr_QualcommSkipEFS() override { dbgprintf("BBMgr_QualcommSkipEFS: dtor\n"); }

private:
    EfsLimits Limits() const override { return {}; }

    u32 MapBootArea(u32 dut) override {
        const u32 blocks = std::max(m_boot_size, m_img_fs_start);
        m_block_map.MapSkipping(dut, {0, blocks}, {0, m_dev_fs_start});
        return blocks;
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_QualcommSkipEFS, 43, "Qualcomm MSM EFS Skip", BBMgr_QualcommSkipEFS);

}  // namespace nandgang
