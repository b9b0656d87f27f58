// Plain skipping under a name of its own, for JFFS2 images.
#include "bbm/BBMgr_Skip.h"
#include "bbm/registry.h"

namespace nandgang {

NANDGANG_SCHEME(BBMgr_JFFS2_Skip, 125, "JFFS2 Skip", BBMgr_Skip);

}  // namespace nandgang
