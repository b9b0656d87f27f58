// Plain skipping under a name of its own, for Atmel targets with large pages.
#include "bbm/BBMgr_Skip.h"
#include "bbm/registry.h"

namespace nandgang {

NANDGANG_SCHEME(BBMgr_Skip_Atmel_Largepage, 181, "Skip with Atmel BBM Largepage", BBMgr_Skip);

}  // namespace nandgang
