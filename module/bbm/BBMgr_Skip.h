// Skipping bad blocks: image block n goes to the n-th good block of each device, and the image may fill the
// device less the bad blocks allowed.
#pragma once

#include "bbm/BadBlockMgr.h"

namespace nandgang {

// The layout alone, for schemes that place the image so without being a kind of BBMgr_Skip.
class SkipScheme : public BadBlockMgr {
public:
    using BadBlockMgr::BadBlockMgr;

    u32 NumBlocksProgGet() override { return std::min(m_img_blocks, GuaranteedGoodBlocks()); }
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override { SkipFrom(logical, phys, 0); }

protected:
    // The good blocks that every accepted device has.
    u32 GuaranteedGoodBlocks() const { return m_dev_blocks - std::min(m_max_bad_blocks, m_dev_blocks); }

    // Skips the bad blocks from `start` on; error 40 when that leaves the device on any DUT.
    void SkipFrom(u32 logical, PhysBlocks& phys, u32 start, ErrorAt at = ErrorAt(ERR_ADDRESS)) const;
};

class BBMgr_Skip : public SkipScheme {
public:
    using SkipScheme::SkipScheme;
    ~BBMgr_Skip() override;

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override { TranslateFrom(logical, phys, 0); }

protected:
    // `logical` counts from block 0 like `start`: the first block of an area is translated as `start`.
    void TranslateFrom(u32 logical, PhysBlocks& phys, u32 start) const;
};

}  // namespace nandgang
