// Partitions for M30 targets, whose bad blocks are marked in spare bytes 5, 14 and 15.
#include "bbm/MarkProgram.h"
#include "bbm/registry.h"
#include "schemes/partition/QmpScheme.h"

namespace nandgang {
namespace {

constexpr QmpSettingNames kNames{"M30 Partition %u Start", "M30 Partition %u End", "M30 Partition %u Length"};
constexpr u32 kLowByteOnly = 1;

class BBMgr_M30MPF : public QmpScheme {
public:
    using QmpScheme::QmpScheme;
    ~BBMgr_M30MPF() override { dbgprintf("BBMgr_M30MPF: dtor\n"); }

    void Initialize() override {
        InitializeKeepingSelection(kNames);
        const SBBM_CODE_E test = MaskedTest(*this, kLowByteOnly);
        UseMark(MarkProgram(*this).Test(5, test).Test(14, test).Test(15, test).Take());
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_M30MPF, 131, "M30 Multiple Partition style", BBMgr_M30MPF);

}  // namespace nandgang
