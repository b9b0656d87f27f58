// Skipping blocks that are marked at spare words 0 and 5 and at a third, below 32, that the job names.
#include "bbm/registry.h"
#include "schemes/skip/MarkedSkipScheme.h"

namespace nandgang {
namespace {

constexpr u32 kProgramLength = 32;
constexpr u32 kLastMasksValue = 2;

class BBMgr_Skip_BBMark : public MarkedSkipScheme {
public:
    using MarkedSkipScheme::MarkedSkipScheme;
    ~BBMgr_Skip_BBMark() override { dbgprintf("BBMgr_Skip_BBMark: dtor\n"); }

    void Initialize() override {
        BadBlockMgr::Initialize();
        const u32 offset = SFValueGetPrivate("Bad Block Marker Offset");
        const u32 masks = Setting("Bad Block Mark Masks");
        const bool tests_nothing = m_dev_word_size == 2 && masks > kLastMasksValue;
        UseThreeWordMark(kProgramLength, offset, tests_nothing ? SBBM_SKIP : MaskedTest(*this, masks));
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Skip_BBMark, 60, "Skip with Specail Bad Block Mark", BBMgr_Skip_BBMark);

}  // namespace nandgang
