// Two TI code images in front of FlashFX 3.0.
#include "bbm/registry.h"
#include "schemes/fsformat/TiPartitionScheme.h"

namespace nandgang {
namespace {

class BBMgr_TI_Partition_FX3 : public TiFlashFx3Scheme {
public:
    using TiFlashFx3Scheme::TiFlashFx3Scheme;
    ~BBMgr_TI_Partition_FX3() override { dbgprintf("BBMgr_TI_Partition_FX3: dtor\n"); }

    void Initialize() override { InitializeWith(ReadLayout(kUsualLayout)); }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_TI_Partition_FX3, 91, "TI Partition with FlashFX 3.0", BBMgr_TI_Partition_FX3);

}  // namespace nandgang
