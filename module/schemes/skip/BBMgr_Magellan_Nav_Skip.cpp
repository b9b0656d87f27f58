// Skipping on 8-bit large-page devices that carry the mark where small pages have it, at spare byte 5.
#include "bbm/BBMgr_Skip.h"
#include "bbm/MarkProgram.h"
#include "bbm/registry.h"

namespace nandgang {
namespace {

constexpr u32 kProgramLength = 64;

class BBMgr_Magellan_Nav_Skip : public SkipScheme {
public:
    using SkipScheme::SkipScheme;
    ~BBMgr_Magellan_Nav_Skip() override { dbgprintf("BBMgr_Magellan_Nav_Skip: dtor\n"); }

    void Initialize() override {
        if (m_dev_word_size != 1) RaiseError(ERR_CONFIG, "device data width specified niether 16 nor 8!?");
        m_special_bbmark = MarkProgram(*this, kProgramLength).Test(kSmallPageMarkWord, SBBM_AND_LOW).Take();
        BadBlockMgr::Initialize();
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Magellan_Nav_Skip, 150, "Magellan Navigation large blocks", BBMgr_Magellan_Nav_Skip);

}  // namespace nandgang
