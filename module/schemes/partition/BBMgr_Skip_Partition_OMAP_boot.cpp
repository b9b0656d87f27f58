// Partitions of which the first is filled with copies of the image's first block, so that a boot ROM that searches
// it finds one whichever block is bad. That partition has one spare block, whatever its length says.
#include "bbm/pages.h"
#include "bbm/registry.h"
#include "schemes/partition/SmpScheme.h"

namespace nandgang {
namespace {

class BBMgr_SkipMPF_OMAP : public SmpScheme {
public:
    using SmpScheme::SmpScheme;
    ~BBMgr_SkipMPF_OMAP() override { dbgprintf("BBMgr_SkipMPF_OMAP: dtor\n"); }

    void Initialize() override {
        InitializePartitions(kMostOmapPartitions);
        Select(m_partitions[0].Data(), Selection::Program);
        CommitSelection();
        m_boot_data = HostArray<u8>(Host(), ImageOffset(1));
        CopyFromImage(0, m_boot_data);
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        if (blk > m_partitions[0].end) return BadBlockMgr::PageDataGet(blk, page, info);
        return ServedPage::PerSocket(PageReader(*this, m_boot_data).Span(page * m_page_sz_bytes, m_page_sz_bytes));
    }

private:
    u32 DataBlocks(u32 index, const QmpPartition& given) const override {
        return index == 0 ? given.end - given.start : given.length;
    }

    HostArray<u8> m_boot_data;
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Skip_Partition_OMAP_boot, 120, "Skip with Partition style", BBMgr_SkipMPF_OMAP);

}  // namespace nandgang
