// Boot code and file system for MSM6550 targets. A scheme that is registered earlier has the same id.
#include "bbm/registry.h"
#include "schemes/partition/BBMgr_QualcommEFS.h"

namespace nandgang {
namespace {

class BBMgr_Qualcomm6550EFS : public BBMgr_QualcommEFS {
public:
    using BBMgr_QualcommEFS::BBMgr_QualcommEFS;
    ~BBMgr_Qualcomm6550EFS() override { dbgprintf("BBMgr_Qualcomm6550EFS: dtor\n"); }

private:
    EfsLimits Limits() const override { return {}; }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Qualcomm6550EFS, 59, "Qualcomm MSM6550 EFS style", BBMgr_Qualcomm6550EFS);

}  // namespace nandgang
