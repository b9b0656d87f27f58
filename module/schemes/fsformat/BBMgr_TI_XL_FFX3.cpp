// Two TI code images in front of FlashFX 3.0, by default where the X-Loader expects them.
#include "bbm/registry.h"
#include "schemes/fsformat/TiPartitionScheme.h"

namespace nandgang {
namespace {

constexpr TiLayout kXLoaderLayout{.image1 = {0, 52}, .image2 = {53, 56}, .file_system = 165};

class BBMgr_TI_XL_FFX3 : public TiFlashFx3Scheme {
public:
    using TiFlashFx3Scheme::TiFlashFx3Scheme;
    ~BBMgr_TI_XL_FFX3() override { dbgprintf("BBMgr_TI_XL_FFX3: dtor\n"); }

    void Initialize() override {
        const TiLayout layout = ReadLayout(kXLoaderLayout);
        Post("1st ptn, start at blk #%u, total #%u blks\n", layout.image1.first, layout.image1.count);
        Post("2nd ptn, start at blk #%u, total #%u blks\n", layout.image2.first, layout.image2.count);
        Post("FFX ptn, start at blk #%u\n", layout.file_system);
        InitializeWith(layout);
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_TI_XL_FFX3, 141, "TI X-Loader and FFX3.0", BBMgr_TI_XL_FFX3);

}  // namespace nandgang
