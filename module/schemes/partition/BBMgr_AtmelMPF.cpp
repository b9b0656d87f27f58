// Up to sixteen partitions, with a mark that the job may place in any of the first 63 spare words.
#include "bbm/MarkProgram.h"
#include "bbm/registry.h"
#include "schemes/partition/QmpScheme.h"

namespace nandgang {
namespace {

class BBMgr_AtmelMPF : public QmpScheme {
public:
    using QmpScheme::QmpScheme;
    ~BBMgr_AtmelMPF() override { dbgprintf("BBMgr_AtmelMPF: dtor\n"); }

    void Initialize() override {
        InitializeKeepingSelection();
        UseMark(PartitionMarkProgram(*this, kMarkCodes));
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_AtmelMPF, 159, "Multiple Partition Skip style", BBMgr_AtmelMPF);

}  // namespace nandgang
