// Plain skipping for MSM6280 targets.
#include "bbm/registry.h"
#include "schemes/partition/BBMgr_Qualcomm.h"

namespace nandgang {
namespace {

class BBMgr_Qualcomm6280 : public BBMgr_Qualcomm {
public:
    using BBMgr_Qualcomm::BBMgr_Qualcomm;
    ~BBMgr_Qualcomm6280() override { dbgprintf("BBMgr_Qualcomm6280: dtor\n"); }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Qualcomm6280, 55, "Qualcomm MSM6280", BBMgr_Qualcomm6280);

}  // namespace nandgang
