// Boot code and file system for MSM6250 targets. Every bad block of a device counts against the padding.
#include "bbm/registry.h"
#include "schemes/partition/BBMgr_QualcommEFS.h"

namespace nandgang {
namespace {

class BBMgr_Qualcomm6250EFS : public BBMgr_QualcommEFS {
public:
    using BBMgr_QualcommEFS::BBMgr_QualcommEFS;
    ~BBMgr_Qualcomm6250EFS() override { dbgprintf("BBMgr_Qualcomm6250EFS: dtor\n"); }

private:
    EfsLimits Limits() const override { return {.padding_for_all_bad_blocks = true}; }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Qualcomm6250EFS, 15, "Qualcomm MSM6250 EFS style", BBMgr_Qualcomm6250EFS);

}  // namespace nandgang
