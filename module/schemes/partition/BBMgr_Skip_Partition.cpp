// Up to 28 partitions given in pages, with a mark that the job may describe.
#include "bbm/MarkProgram.h"
#include "bbm/registry.h"
#include "schemes/partition/SmpScheme.h"

namespace nandgang {
namespace {

constexpr u32 kMostPartitions = 28;
constexpr u32 kMarkCodes = 64;

class BBMgr_SkipMPF : public SmpScheme {
public:
    using SmpScheme::SmpScheme;
    ~BBMgr_SkipMPF() override { dbgprintf("BBMgr_SkipMPF: dtor\n"); }

    void Initialize() override {
        InitializePartitions(kMostPartitions);
        m_special_bbmark = PartitionMarkProgram(*this, kMarkCodes);
        RequireMarkInSpareArea(*this, m_special_bbmark);
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Skip_Partition, 66, "Skip with Partition style", BBMgr_SkipMPF);

}  // namespace nandgang
