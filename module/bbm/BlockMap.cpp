#include "bbm/BlockMap.h"

namespace nandgang {

BlockMap::BlockMap(const BadBlockMgr& scheme, u32 blocks)
    : m_scheme(&scheme), m_blocks(blocks), m_places(scheme.Host(), u64{blocks} * kDutCount, kNoBlock) {}

void BlockMap::Clear(u32 dut) {
    std::fill_n(m_places.data() + Index(dut, 0), m_blocks, kNoBlock);
}

void BlockMap::Translate(u32 logical, PhysBlocks& phys) const {
    for (u32 dut : kDuts) phys[dut] = Get(dut, logical);
}

void BlockMap::Set(u32 dut, u32 logical, u32 physical) {
    if (logical >= m_blocks)
        m_scheme->RaiseError(ERR_ADDRESS, "Block %u is beyond the %u blocks of the map", logical, m_blocks);
    m_places[Index(dut, logical)] = physical;
}

void BlockMap::MapInPlace(u32 dut, BlockRange logical) {
    for (u32 block = logical.first; block < std::min(logical.End(), m_blocks); ++block) Set(dut, block, block);
}

u32 BlockMap::MapSkipping(u32 dut, BlockRange logical, BlockRange area) {
    ReserveAllocator good_blocks(m_scheme->BadBlocks(dut),
                                 BlockRange::Between(area.first, std::min(area.End(), m_scheme->m_dev_blocks)));
    u32 left_over = 0;
    for (u32 block = logical.first; block < std::min(logical.End(), m_blocks); ++block) {
        Set(dut, block, good_blocks.TakeLowest());
        if (good_blocks.RanOut()) ++left_over;
    }
    return left_over;
}

}  // namespace nandgang
