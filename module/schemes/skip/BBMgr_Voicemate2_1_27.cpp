// Voicemate2 with a group for each of four or five languages at the top of the device.
#include "bbm/registry.h"
#include "schemes/skip/VoicemateScheme.h"

namespace nandgang {
namespace {

constexpr std::array<u32, 10> kRegionSizes{1, 2, 2, 2, 2, 2, 2, 2, 4, 4};
constexpr u32 kFewestLanguages = 4;

class BBMgr_Voicemate2_1 : public VoicemateScheme {
public:
    using VoicemateScheme::VoicemateScheme;
    ~BBMgr_Voicemate2_1() override { dbgprintf("BBMgr_Voicemate2_1: dtor\n"); }

private:
    VoicematePlan ReadPlan() const override {
        const u32 languages = SFValueGetPrivate("Voicemate2 - language cnt");
        if (languages < kFewestLanguages || languages > kMostGroups) {
            RaiseError(ERR_CONFIG, "Parameter out of range: Voicemate2 - language cnt ");
        }
        return {.region_sizes = kRegionSizes, .zone_starts = {129, 385, 449}, .groups = languages};
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Voicemate2_1_27, 65, "Voicemate2", BBMgr_Voicemate2_1);

}  // namespace nandgang
