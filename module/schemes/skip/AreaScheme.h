// Skipping within areas that begin at fixed blocks. The image is numbered like the device. The tail of each area
// is spare: it is taken out of the host's selection and absorbs the area's bad blocks.
#pragma once

#include "bbm/BBMgr_Skip.h"

namespace nandgang {

struct Area {
    u32 first = 0;
    u32 first_spare = 0;
    u32 end = 0;

    constexpr BlockRange Blocks() const { return BlockRange::Between(first, end); }
    constexpr BlockRange ImageBlocks() const { return BlockRange::Between(first, first_spare); }
    constexpr BlockRange Spares() const { return BlockRange::Between(first_spare, end); }
};

// The one of a row of areas that holds `block`; the last for a block beyond them.
Area AreaAmong(std::span<const Area> areas, u32 block);

class AreaScheme : public SkipScheme {
public:
    using SkipScheme::SkipScheme;

    u32 NumBlocksProgGet() override { return m_dev_blocks; }
    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override;

protected:
    // The areas must cover the device.
    virtual Area AreaOf(u32 block) const = 0;

    // A read asks for every block, whatever is selected. By default a spare has no place, and stays unread.
    virtual void TranslateSpare(u32 /*logical*/, PhysBlocks& phys) { phys.fill(kNoBlock); }

    // Bad blocks have pushed an image block out of its area on a DUT that is in play. The block gets no place.
    virtual void ReportOverflow(u32 /*dut*/, u32 /*logical*/) {}

    void SkipWithinArea(u32 logical, BlockRange area, PhysBlocks& phys);

    // Whether the DUT's bad blocks push an image block of the program selection out of its area, where the target
    // would find it in the next area's place. Past the device's end only a block with data counts.
    bool LosesSelectedBlock(u32 dut) const;
    void DeselectSpares(Selection lists) const;
};

}  // namespace nandgang
