// FlashFX 1.11 over the whole device, for a target to which a block is bad only when spare words 0 and 5 are
// both marked.
#include "bbm/MarkProgram.h"
#include "bbm/registry.h"
#include "schemes/fsformat/FlashFxScheme.h"

namespace nandgang {
namespace {

class BBMgrFFXSA : public FlashFxScheme {
public:
    explicit BBMgrFFXSA(const SchemeArgs& args) : FlashFxScheme(args, FlashFxFormat{}) {}
    ~BBMgrFFXSA() override { dbgprintf("BBMgrFFXSA: dtor\n"); }

    void Initialize() override {
        InitializeWholeDevice(SteppedReserve(m_dev_blocks));
        dbgprintf("m_dev_word_size == %u\n", m_dev_word_size);
        m_special_bbmark = SmallPageMarkProgram(*this);
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_FFX_with_SA, 103, "Datalight FlashFX Pro 1.11", BBMgrFFXSA);

}  // namespace nandgang
