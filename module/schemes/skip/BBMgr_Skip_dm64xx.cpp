// Plain skipping under a name of its own, for DM64xx targets.
#include "bbm/BBMgr_Skip.h"
#include "bbm/registry.h"

namespace nandgang {

NANDGANG_SCHEME(BBMgr_Skip_dm64xx, 128, "Skip dm64xx", BBMgr_Skip);

}  // namespace nandgang
