// Zones with a gapless image: 1001 blocks in the first, and at most 22 bad blocks in each.
#include "bbm/registry.h"
#include "schemes/skip/Zone1024.h"

namespace nandgang {
namespace {

constexpr u32 kMostBadBlocksInZone = 22;
constexpr u32 kAlternateMarkPosition = 53;

class BBMgr_1000_Logical_Block_Skip : public CompactZoneScheme {
public:
    explicit BBMgr_1000_Logical_Block_Skip(const SchemeArgs& args)
        : CompactZoneScheme(args, Zone1024::kImageBlocks + 1) {
        UseAlternateMarkPosition(kAlternateMarkPosition);
    }
    ~BBMgr_1000_Logical_Block_Skip() override { dbgprintf("BBMgr_1000_Logical_Block_Skip: dtor\n"); }

private:
    u32 MostBadBlocksIn(u32 /*zone*/) const override { return kMostBadBlocksInZone; }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_1000_Logical_Block_Skip, 21, "1000 Logical Block Skip", BBMgr_1000_Logical_Block_Skip);

}  // namespace nandgang
