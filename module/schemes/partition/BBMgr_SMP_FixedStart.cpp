// Sixteen partitions given in blocks. The job may forbid bad blocks inside a partition, and at the start of each.
#include "bbm/registry.h"
#include "schemes/partition/QmpScheme.h"
#include "schemes/partition/SmpScheme.h"

namespace nandgang {
namespace {

class BBMgr_SMP_Fixed : public QmpScheme {
public:
    using QmpScheme::QmpScheme;
    ~BBMgr_SMP_Fixed() override { dbgprintf("BBMgr_SMP_Fixed: dtor\n"); }

    void Initialize() override;

private:
    void RequireAscendingData() const;
    void CheckPartition(u32 dut, u32 index) override;
    bool ReachesNextPartition(u32 dut, u32 index) const;

    std::array<bool, QmpPartitionTable::kEntries> m_part_fixed{};
    u32 m_bFixStart = 0;  // 0 is the strict setting: every partition's first block must be good
};

void BBMgr_SMP_Fixed::Initialize() {
    BadBlockMgr::Initialize();
    m_partitions = QmpPartitionTable(*this, kSmpSettingNames);
    for (u32 index = 0; index < m_partitions.size(); ++index) {
        m_part_fixed[index] = NumberedSetting("SMP Partition %u Fixed", index + 1) == 1;
    }
    m_bFixStart = SFValueGetPrivate("Fix Partition Start Block");
    dbgprintf("m_bFixStart = %u", m_bFixStart);

    RequireSoundTable();
    RequireAscendingData();
    DeselectGaps();
    CommitSelection();
    if (HasSmallPages()) UseMark(SmallPageMarkProgram(*this));
}

void BBMgr_SMP_Fixed::RequireAscendingData() const {
    u32 data_end = 0;
    for (u32 index = 0; index < m_partitions.UsedExtent(); ++index) {
        const QmpPartition& partition = m_partitions[index];
        if (!partition.IsUsed()) RaiseError(ERR_CONFIG, "Partition %u is not used, but a later one is.", index + 1);
        if (partition.start < data_end) RaiseError(ERR_CONFIG, "Partition overlap.");
        data_end = partition.Data().End();
    }
}

void BBMgr_SMP_Fixed::CheckPartition(u32 dut, u32 index) {
    const QmpPartition& partition = m_partitions[index];
    u32 skipped = 0;
    for (const BB_LIST_ENTRY& bad : BadBlocks(dut).EntriesIn(partition.Blocks())) {
        if (m_bFixStart == 0 && bad.block == partition.start) {
            FailDut(dut, "Partition Start Block %u is bad on DUT%u \n", index, SocketOfDut(dut));
        } else if (m_part_fixed[index]) {
            FailDut(dut, "Fixed Partition %u has bad on DUT%u \n", index, SocketOfDut(dut));
        } else {
            ++skipped;
        }
    }
    if (!partition.HoldsDataDespite(skipped) || (IsInPlay(dut) && ReachesNextPartition(dut, index))) {
        ReportNotEnoughBlocks(dut, index);
    }
}

// A partition's End may lie inside the next one; its data must not.
bool BBMgr_SMP_Fixed::ReachesNextPartition(u32 dut, u32 index) const {
    const BlockRange data = m_partitions[index].Data();
    if (data.count == 0 || index + 1 == m_partitions.size()) return false;
    return BadBlocks(dut).Skip(data.Last(), data.first) >= m_partitions[index + 1].start;
}

}  // namespace

NANDGANG_SCHEME(BBMgr_SMP_FixedStart, 117, "Skip Partitions with FixStartBlk", BBMgr_SMP_Fixed);

}  // namespace nandgang
