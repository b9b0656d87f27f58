// GBBM2 with its control sectors laid over the control blocks that the image brings.
#include "bbm/registry.h"
#include "schemes/replacement/Gbbm2UpcbScheme.h"

namespace nandgang {
namespace {

constexpr Gbbm2Format kFormat{.large = {.spare = SpareForm::Mark, .composition = kFourSectors, .shared_tail = true}};

class BBMgr_GBBM2_UPCB : public Gbbm2UpcbScheme {
public:
    explicit BBMgr_GBBM2_UPCB(const SchemeArgs& args) : Gbbm2UpcbScheme(args, kFormat) {}
    ~BBMgr_GBBM2_UPCB() override { dbgprintf("BBMgr_GBBM2_UPCB: dtor\n"); }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_GBBM2_UPCB, 28, "Samsung GBBM2_UPCB", BBMgr_GBBM2_UPCB);

}  // namespace nandgang
