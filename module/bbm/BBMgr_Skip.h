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
    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override { TranslateSkipping(logical, phys); }

protected:
    // Skips the bad blocks from block 0 on; error 40 when that leaves the device on any DUT.
    void TranslateSkipping(u32 logical, PhysBlocks& phys, ErrorAt at = ErrorAt(ERR_ADDRESS)) const {
        TranslateSkippingFrom(0, logical, phys, OffDeviceIsError::OnAnyDut, at);
    }
};

class BBMgr_Skip : public SkipScheme {
public:
    using SkipScheme::SkipScheme;
    ~BBMgr_Skip() override;

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override;
};

}  // namespace nandgang
