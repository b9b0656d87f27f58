// Partitions of which the seventh belongs to a flash translation layer. There nothing is skipped: the data of a bad
// block goes into a block of the partition that the image leaves free.
#include "bbm/MarkProgram.h"
#include "bbm/registry.h"
#include "schemes/partition/QmpScheme.h"

namespace nandgang {
namespace {

constexpr u32 kFtlIndex = 6;

class BBMgr_QualcommMPF_MonamiFTL : public QmpScheme {
public:
    using QmpScheme::QmpScheme;
    ~BBMgr_QualcommMPF_MonamiFTL() override { dbgprintf("BBMgr_QualcommMPF_MonamiFTL: dtor\n"); }

    void Initialize() override {
        InitializeKeepingSelection();
        UseMark(PartitionMarkProgram(*this, kMarkCodes));
        ListFreeBlocks();
    }

private:
    // The partition's last block is never handed out.
    void ListFreeBlocks() {
        const QmpPartition& ftl = m_partitions[kFtlIndex];
        const BlockRange candidates = BlockRange::Between(ftl.start, std::min(ftl.end, m_dev_blocks));
        m_stFtlReservedMap = HostArray<u32>(Host(), candidates.count, kNoBlock, "can not allocated m_stFtlReservedMap",
                                            UnderOwnName(ERR_CONFIG));
        m_free_count = 0;
        for (u32 block = candidates.first; block < candidates.End(); ++block) {
            if (!IsSelected(block)) m_stFtlReservedMap[m_free_count++] = block;
        }
    }

    void CheckPartition(u32 dut, u32 index) override {
        if (index != kFtlIndex) {
            QmpScheme::CheckPartition(dut, index);
        } else if (m_free_count < BadBlocksIn(dut, index)) {
            FailDut(dut, "Not enough reserved blocks with FTL in partition %u on DUT%u \n", index, SocketOfDut(dut));
        }
    }

    void MapPartition(u32 dut, u32 index) override {
        if (index != kFtlIndex) return QmpScheme::MapPartition(dut, index);
        TraceFreeBlocks(dut);
        m_free_next = 0;
        for (u32 block = m_partitions[index].start; block <= m_partitions[index].end; ++block) {
            const u32 place = FtlPlace(dut, block);
            m_block_map.Set(dut, block, place);
            dbgprintf("m_dwBlockMap[Skt%u][%u] = %d\n", dut, block, static_cast<int>(place));
        }
    }

    u32 FtlPlace(u32 dut, u32 block) {
        // A bad block that is not programmed needs no replacement, only a good block for an erase to go to.
        if (!BadBlocks(dut).Contains(block) || !IsSelected(block)) return BadBlocks(dut).NextGood(block);
        const u32 replacement = findFreeBlock(dut);
        if (replacement == kNoBlock) {
            FailDut(dut, "Not enough free blocks with FTL in partition %u on DUT%u \n", kFtlIndex, SocketOfDut(dut));
        }
        return replacement;
    }

    u32 findFreeBlock(u32 dut) {
        while (m_free_next < m_free_count) {
            const u32 block = m_stFtlReservedMap[m_free_next++];
            if (!BadBlocks(dut).Contains(block)) return block;
        }
        return kNoBlock;
    }

    void TraceFreeBlocks(u32 dut) {
        m_free_next = 0;
        u32 listed = 0;
        for (u32 block = findFreeBlock(dut); block != kNoBlock; block = findFreeBlock(dut)) {
            dbgprintf("SKT = %u, nCntForReserved[%u] = %u\n", dut, listed++, block);
        }
    }

    HostArray<u32> m_stFtlReservedMap;  // its first m_free_count entries are the free blocks, ascending
    u32 m_free_count = 0;
    u32 m_free_next = 0;
};

}  // namespace

NANDGANG_SCHEME(BBMgr_QualcommMPF_Monami, 147, "Qualcomm Multiple Partition style", BBMgr_QualcommMPF_MonamiFTL);

}  // namespace nandgang
