// Partitions for targets that mark a bad block of large pages in the first spare word and in two more from byte 52.
#include "bbm/MarkProgram.h"
#include "bbm/pages.h"
#include "bbm/registry.h"
#include "schemes/partition/QmpScheme.h"

namespace nandgang {
namespace {

constexpr QmpSettingNames kNames{"IMP Partition %u Start", "IMP Partition %u End", "IMP Partition %u Length"};
constexpr u32 kSecondMarkByte = 52;

class BBMgr_InfinionMPF : public QmpScheme {
public:
    using QmpScheme::QmpScheme;
    ~BBMgr_InfinionMPF() override { dbgprintf("BBMgr_InfinionMPF: dtor\n"); }

    void Initialize() override {
        InitializeKeepingSelection(kNames);
        const SBBM_CODE_E test = BusWordTest(*this);
        if (HasSmallPages()) return;
        const u32 word = kSecondMarkByte / m_dev_word_size;
        UseMark(MarkProgram(*this).Test(0, test).Test(word, test).Test(word + 1, test).Take());
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_InfinionMPF, 136, "Infinion Multiple Partitions style", BBMgr_InfinionMPF);

}  // namespace nandgang
