// Three fixed partitions.
#include "bbm/registry.h"
#include "schemes/partition/FixedPartitionScheme.h"

namespace nandgang {
namespace {

constexpr u32 kStarts[] = {0, 128, 1088};

class BBMgr_Skip_Danube : public FixedPartitionScheme {
public:
    using FixedPartitionScheme::FixedPartitionScheme;
    ~BBMgr_Skip_Danube() override { dbgprintf("BBMgr_Skip_Danube: dtor\n"); }

private:
    std::span<const u32> PartitionStarts() const override { return kStarts; }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Skip_Danube, 135, "Skip Danube", BBMgr_Skip_Danube);

}  // namespace nandgang
