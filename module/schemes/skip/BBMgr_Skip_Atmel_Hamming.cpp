// Plain skipping under a name of its own, for images that already hold Atmel's Hamming codes.
#include "bbm/BBMgr_Skip.h"
#include "bbm/registry.h"

namespace nandgang {

NANDGANG_SCHEME(BBMgr_Skip_Atmel_Hamming, 130, "Skip with Atmel Hamming", BBMgr_Skip);

}  // namespace nandgang
