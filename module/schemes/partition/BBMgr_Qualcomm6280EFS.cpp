// Boot code and file system for MSM6280 targets. Every bad block of a device counts against the padding.
#include "bbm/registry.h"
#include "schemes/partition/BBMgr_QualcommEFS.h"

namespace nandgang {
namespace {

class BBMgr_Qualcomm6280EFS : public BBMgr_QualcommEFS {
public:
    using BBMgr_QualcommEFS::BBMgr_QualcommEFS;
    ~BBMgr_Qualcomm6280EFS() override { dbgprintf("BBMgr_Qualcomm6280EFS: dtor\n"); }

private:
    EfsLimits Limits() const override { return {.padding_for_all_bad_blocks = true}; }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Qualcomm6280EFS, 56, "Qualcomm MSM6280 EFS style", BBMgr_Qualcomm6280EFS);

}  // namespace nandgang
