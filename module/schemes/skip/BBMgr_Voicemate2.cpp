// Voicemate2 with three groups, and a plain zone above them.
#include "bbm/registry.h"
#include "schemes/skip/VoicemateScheme.h"

namespace nandgang {
namespace {

constexpr std::array<u32, 8> kRegionSizes{2, 2, 2, 2, 2, 2, 2, 3};

class BBMgr_Voicemate2 : public VoicemateScheme {
public:
    using VoicemateScheme::VoicemateScheme;
    ~BBMgr_Voicemate2() override { dbgprintf("BBMgr_Voicemate2: dtor\n"); }

private:
    VoicematePlan ReadPlan() const override {
        return {.region_sizes = kRegionSizes, .zone_starts = {193, 449, 513}, .groups = 3, .tail_blocks = 330};
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Voicemate2, 51, "Voicemate2", BBMgr_Voicemate2);

}  // namespace nandgang
