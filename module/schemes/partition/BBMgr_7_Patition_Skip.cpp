// A listed scheme that no job can choose: the MSM6250 scheme is registered earlier under the same id. It has no
// layout, and refuses to start should it ever be constructed.
#include "bbm/registry.h"

namespace nandgang {
namespace {

class BBMgr_7Partition_Skip : public BadBlockMgr {
public:
    using BadBlockMgr::BadBlockMgr;

    void Initialize() override { RaiseError(ERR_CONFIG, "The scheme \"7 partition skip\" is not supported."); }
    u32 NumBlocksProgGet() override { return 0; }
    u32 NumBlocksReadGet() override { return 0; }
    void BlockNumTranslate(u32 /*logical*/, PhysBlocks& phys) override { phys.fill(kNoBlock); }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_7_Patition_Skip, 85, "7 partition skip", BBMgr_7Partition_Skip);

}  // namespace nandgang
