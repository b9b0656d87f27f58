// Up to sixteen partitions, each skipping its own bad blocks, with a mark that the job may describe.
#include "bbm/MarkProgram.h"
#include "bbm/registry.h"
#include "schemes/partition/QmpScheme.h"

namespace nandgang {
namespace {

class BBMgr_QualcommMPF : public QmpScheme {
public:
    using QmpScheme::QmpScheme;
    ~BBMgr_QualcommMPF() override { dbgprintf("BBMgr_QualcommMPF: dtor\n"); }

    void Initialize() override {
        InitializeKeepingSelection();
        UseMark(PartitionMarkProgram(*this, m_spare_sz_bytes));
    }

private:
    void ReportNotEnoughBlocks(u32 dut, u32 index) override {
        FailDut(dut, "Not enough blocks in partition %u on SKT %u \n", index, SocketOfDut(dut));
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_QualcommMPF, 26, "Qualcomm Multiple Partition style", BBMgr_QualcommMPF);

}  // namespace nandgang
