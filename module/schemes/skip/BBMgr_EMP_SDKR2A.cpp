// The EMP file system from block 0 on.
#include "bbm/registry.h"
#include "schemes/skip/EmpScheme.h"

namespace nandgang {
namespace {

class BBMgr_EMP_SDKR2A : public EmpScheme {
public:
    explicit BBMgr_EMP_SDKR2A(const SchemeArgs& args) : EmpScheme(args, 0) {}
    ~BBMgr_EMP_SDKR2A() override { dbgprintf("BBMgr_EMP_SDKR2A:\tdtor\n"); }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_EMP_SDKR2A, 146, "EMP File System for SDKR2A", BBMgr_EMP_SDKR2A);

}  // namespace nandgang
