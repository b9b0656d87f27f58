// Plain skipping for MSM6100 V2 targets.
#include "bbm/BBMgr_Skip.h"
#include "bbm/registry.h"

namespace nandgang {
namespace {

class BBMgr_Qualcomm_V2 : public BBMgr_Skip {
public:
    using BBMgr_Skip::BBMgr_Skip;
    ~BBMgr_Qualcomm_V2() override { dbgprintf("BBMgr_Qualcomm_V2: dtor\n"); }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Qualcomm_V2, 36, "Qualcomm MSM6100 V2 style", BBMgr_Qualcomm_V2);

}  // namespace nandgang
