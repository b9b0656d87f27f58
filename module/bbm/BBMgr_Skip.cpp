#include "bbm/BBMgr_Skip.h"

#include "bbm/registry.h"

namespace nandgang {

void SkipScheme::SkipFrom(u32 logical, PhysBlocks& phys, u32 start, ErrorAt at) const {
    for (u32 dut : kDuts) {
        phys[dut] = m_bad_list[dut].Skip(logical, start);
        if (phys[dut] >= m_dev_blocks) RaiseError(at);
    }
}

BBMgr_Skip::~BBMgr_Skip() {
    dbgprintf("BBMgr_Skip: dtor\n");
}

void BBMgr_Skip::TranslateFrom(u32 logical, PhysBlocks& phys, u32 start) const {
    SkipFrom(logical, phys, start, {ERR_ADDRESS, "BBMgr_Skip"});
}

NANDGANG_SCHEME(BBMgr_Skip, 1, "Skip Bad Blocks", BBMgr_Skip);

}  // namespace nandgang
