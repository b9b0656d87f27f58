// GBBM 2.2 with the job's partition table; on large pages each sector's spare bytes carry its code.
#include "bbm/registry.h"
#include "schemes/xsr/Gbbm22Scheme.h"

namespace nandgang {
namespace {

constexpr Gbbm2Format kFormat{
    .small_16bit = {SpareForm::Mark, kDoubledSector},
    .large = {SpareForm::MarkCodeAndZero, kFourSectors},
};

class BBMgr_GBBM2_PIA_RFS121 : public Gbbm22Scheme {
public:
    explicit BBMgr_GBBM2_PIA_RFS121(const SchemeArgs& args) : Gbbm22Scheme(args, kFormat) {
        dbgprintf("BBMgr_GBBM2_PIA_RFS121::ctor\n");
    }
    ~BBMgr_GBBM2_PIA_RFS121() override { dbgprintf("BBMgr_GBBM2_PIA_RFS121: dtor\n"); }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_GBBM2_PIA_RFS121, 77, "Samsung GBBM2.2 For PIA File", BBMgr_GBBM2_PIA_RFS121);

}  // namespace nandgang
