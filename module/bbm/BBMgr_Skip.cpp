#include "bbm/BBMgr_Skip.h"

#include "bbm/registry.h"

namespace nandgang {

BBMgr_Skip::~BBMgr_Skip() {
    dbgprintf("BBMgr_Skip: dtor\n");
}

void BBMgr_Skip::BlockNumTranslate(u32 logical, PhysBlocks& phys) {
    TranslateSkipping(logical, phys, {ERR_ADDRESS, "BBMgr_Skip"});
}

NANDGANG_SCHEME(BBMgr_Skip, 1, "Skip Bad Blocks", BBMgr_Skip);

}  // namespace nandgang
