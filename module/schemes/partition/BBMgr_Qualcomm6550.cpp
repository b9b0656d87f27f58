// Plain skipping for MSM6550 targets. It shares the id and name of the MSM6250 scheme, which is registered first.
#include "bbm/registry.h"
#include "schemes/partition/BBMgr_Qualcomm.h"

namespace nandgang {
namespace {

class BBMgr_Qualcomm6550 : public BBMgr_Qualcomm {
public:
    using BBMgr_Qualcomm::BBMgr_Qualcomm;
    ~BBMgr_Qualcomm6550() override { dbgprintf("BBMgr_Qualcomm6550: dtor\n"); }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Qualcomm6550, 85, "Qualcomm MSM6250", BBMgr_Qualcomm6550);

}  // namespace nandgang
