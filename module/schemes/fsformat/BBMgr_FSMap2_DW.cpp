// The second form of the file-system map, for a target that keeps all but its first block in a dump area.
#include "bbm/registry.h"
#include "schemes/fsformat/FsMap2Scheme.h"

namespace nandgang {
namespace {

class BBMgr_FSMap2_DW : public FsMap2DumpScheme {
public:
    using FsMap2DumpScheme::FsMap2DumpScheme;
    ~BBMgr_FSMap2_DW() override { dbgprintf("BBMgr_FSMap2_DW: dtor\n"); }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_FSMap2_DW, 52, "FSMAP2 with 4byte map", BBMgr_FSMap2_DW);

}  // namespace nandgang
