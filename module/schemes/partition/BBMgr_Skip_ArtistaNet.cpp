// Seven fixed partitions. The image ends the allowed number of bad blocks before the device does.
#include "bbm/registry.h"
#include "schemes/partition/FixedPartitionScheme.h"

namespace nandgang {
namespace {

constexpr u32 kStarts[] = {0, 16, 144, 304, 368, 528, 912};

class BBMgr_Skip_ArtistaNet : public FixedPartitionScheme {
public:
    using FixedPartitionScheme::FixedPartitionScheme;
    ~BBMgr_Skip_ArtistaNet() override { dbgprintf("BBMgr_Skip_ArtistaNet: dtor\n"); }

    u32 NumBlocksProgGet() override { return GuaranteedGoodBlocks(); }

private:
    std::span<const u32> PartitionStarts() const override { return kStarts; }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Skip_ArtistaNet, 113, "Skip ArtistaNet II", BBMgr_Skip_ArtistaNet);

}  // namespace nandgang
