// Zones with a gapless image: 1000 blocks in each, the first too.
#include "bbm/registry.h"
#include "schemes/skip/Zone1024.h"

namespace nandgang {
namespace {

class BBMgr_2_1000_LogBlock_Skip : public CompactZoneScheme {
public:
    explicit BBMgr_2_1000_LogBlock_Skip(const SchemeArgs& args) : CompactZoneScheme(args, Zone1024::kImageBlocks) {}
    ~BBMgr_2_1000_LogBlock_Skip() override { dbgprintf("BBMgr_2_1000_LogBlock_Skip: dtor\n"); }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_1000_Logical_Block_Skip_2, 54, "1000 Logical Block Skip 2.0", BBMgr_2_1000_LogBlock_Skip);

}  // namespace nandgang
