// The file-system map with a dump area, for a target whose header in page 0 is longer.
#include "bbm/registry.h"
#include "schemes/fsformat/FsMap2Scheme.h"

namespace nandgang {
namespace {

class BBMgr_FSMap2_DW_Offset : public FsMap2DumpScheme {
public:
    using FsMap2DumpScheme::FsMap2DumpScheme;
    ~BBMgr_FSMap2_DW_Offset() override { dbgprintf("BBMgr_FSMap2_DW_Offset: dtor\n"); }

private:
    // The target looks for it here, whatever the display name says.
    u32 MapOffset() const override { return 56; }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_FSMap2_DW_Offset, 59, "FSMAP2 with table offset 52", BBMgr_FSMap2_DW_Offset);

}  // namespace nandgang
