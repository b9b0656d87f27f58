// GBBM2 in its first form, for small pages on either bus and large pages on a 16-bit bus.
#include "bbm/registry.h"
#include "schemes/replacement/PlainGbbm2Scheme.h"

namespace nandgang {
namespace {

constexpr Gbbm2Format kFormat{.small_16bit = {SpareForm::Erased, kPageRuns}, .serves_2048_words = false};

class BBMgr_GBBM2 : public PlainGbbm2Scheme {
public:
    explicit BBMgr_GBBM2(const SchemeArgs& args) : PlainGbbm2Scheme(args, kFormat) {}
    ~BBMgr_GBBM2() override { dbgprintf("BBMgr_GBBM2: dtor\n"); }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_GBBM2, 33, "Samsung GBBM2", BBMgr_GBBM2);

}  // namespace nandgang
