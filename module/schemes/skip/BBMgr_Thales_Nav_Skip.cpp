// Plain skipping for Thales navigation units.
#include "bbm/BBMgr_Skip.h"
#include "bbm/registry.h"

namespace nandgang {
namespace {

class BBMgr_Thales_Nav_Skip : public SkipScheme {
public:
    using SkipScheme::SkipScheme;
    ~BBMgr_Thales_Nav_Skip() override { dbgprintf("BBMgr_Thales_Nav_Skip: dtor\n"); }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Thales_Nav_Skip, 23, "Thales Navigation Skip", BBMgr_Thales_Nav_Skip);

}  // namespace nandgang
