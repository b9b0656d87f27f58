// Partitions for an image that brings its own boot copies: the first is programmed up to its end.
#include "bbm/registry.h"
#include "schemes/partition/SmpScheme.h"

namespace nandgang {
namespace {

class BBMgr_SkipMPF_No_OMAP : public SmpScheme {
public:
    using SmpScheme::SmpScheme;
    ~BBMgr_SkipMPF_No_OMAP() override { dbgprintf("BBMgr_SkipMPF_No_OMAP: dtor\n"); }

    void Initialize() override { InitializePartitions(kMostOmapPartitions); }

private:
    BlockRange ProgrammedBlocks(u32 index) const override {
        return index == 0 ? m_partitions[index].Blocks() : m_partitions[index].Data();
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Skip_Partition_NO_OMAP_boot, 149, "Skip with Partition style", BBMgr_SkipMPF_No_OMAP);

}  // namespace nandgang
