// Plain skipping for MSM6250 targets.
#include "bbm/registry.h"
#include "schemes/partition/BBMgr_Qualcomm.h"

namespace nandgang {
namespace {

class BBMgr_Qualcomm6250 : public BBMgr_Qualcomm {
public:
    using BBMgr_Qualcomm::BBMgr_Qualcomm;
    ~BBMgr_Qualcomm6250() override { dbgprintf("BBMgr_Qualcomm6250: dtor\n"); }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Qualcomm6250, 85, "Qualcomm MSM6250", BBMgr_Qualcomm6250);

}  // namespace nandgang
