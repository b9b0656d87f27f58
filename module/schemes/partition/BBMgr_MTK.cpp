// The first MTK format: plain code layout, a partition table page, and the first spare format. A partition's MFlag
// asks for a block table; that of the file system counts its blocks.
#include "bbm/registry.h"
#include "schemes/partition/mtk/MtkFileTransferScheme.h"

namespace nandgang {
namespace {

class BBMgr_MTK : public MtkFileTransferScheme {
public:
    explicit BBMgr_MTK(const SchemeArgs& args) : MtkFileTransferScheme(args) { dbgprintf("BBMgr_MTK: ctor\n"); }
    ~BBMgr_MTK() override { dbgprintf("BBMgr_MTK: dtor\n"); }

    void Initialize() override {
        MtkFileTransferScheme::Initialize();
        if (!m_has_fs) return;
        dbgprintf("m_region_num = %u, m_logical_blk_num = %u, m_Codepart_num = %u\n", m_regions.Count(),
                  m_logical_blk_num, m_code_count);
        // Where the two runs of deselected blocks end.
        dbgprintf("nBlk = %u, m_FS_Start = %u\n", m_fs_start, m_fs_start);
        dbgprintf("nBlk = %u, m_dev_blocks = %u\n", m_dev_blocks, m_dev_blocks);
    }

private:
    u32 ReadPartitionFlags(u32 number, MtkPartition& partition) const override {
        const u32 mflag = NumberedSetting("MTK Partition %u MFlag", number);
        partition.marked_enfb = mflag == 1;
        return mflag;
    }

    Format ReadFormat() const override { return {.short_count = true}; }

    void MapBlocks(u32 dut) override {
        MtkFileTransferScheme::MapBlocks(dut);
        for (u32 region = 0; region < m_regions.Count(); ++region) {
            dbgprintf("m_BadBlksInRegion[%u][%u] = %u\n", dut, region, m_regions.BadBlksInRegion(dut, region));
        }
        for (u32 head = m_regions.HeadBlocks().first; head < m_regions.HeadBlocks().End(); ++head) {
            dbgprintf("Make Pattern blk %u ==> %u\n", head, m_block_map.Get(dut, head));
        }
    }

    void WriteRegionHead(MtkPage& page, u32 region) override {
        MtkFileTransferScheme::WriteRegionHead(page, region);
        const u32 dut = page.Dut();
        dbgprintf("m_BadBlksInRegion[%u][%u] = %u (%u)\n", dut, region, m_regions.BadBlksInRegion(dut, region),
                  m_regions.SpareBlocks(dut, region));
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_MTK, 99, "MTK File Trans format", BBMgr_MTK);

}  // namespace nandgang
