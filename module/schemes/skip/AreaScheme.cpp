#include "schemes/skip/AreaScheme.h"

namespace nandgang {

Area AreaAmong(std::span<const Area> areas, u32 block) {
    for (const Area& area : areas) {
        if (block < area.end) return area;
    }
    return areas.back();
}

void AreaScheme::BlockNumTranslate(u32 logical, PhysBlocks& phys) {
    const Area area = AreaOf(logical);
    if (area.Spares().Contains(logical)) {
        TranslateSpare(logical, phys);
    } else {
        SkipWithinArea(logical, area.Blocks(), phys);
    }
}

void AreaScheme::SkipWithinArea(u32 logical, BlockRange area, PhysBlocks& phys) {
    for (u32 dut : kDuts) {
        phys[dut] = BadBlocks(dut).SkipWithin(logical, area);
        if (phys[dut] == kNoBlock && IsInPlay(dut)) ReportOverflow(dut, logical);
    }
}

bool AreaScheme::LosesSelectedBlock(u32 dut) const {
    for (u32 block = 0; block < m_dev_blocks; block = AreaOf(block).end) {
        const Area area = AreaOf(block);
        for (u32 logical = area.first; logical < area.first_spare; ++logical) {
            if (BadBlocks(dut).SkipWithin(logical, area.Blocks()) != kNoBlock) continue;
            if (area.end < m_dev_blocks ? IsSelected(logical) : ProgramsData(logical)) return true;
        }
    }
    return false;
}

void AreaScheme::DeselectSpares(Selection lists) const {
    for (u32 block = 0; block < m_dev_blocks; block = AreaOf(block).end) Deselect(AreaOf(block).Spares(), lists);
}

}  // namespace nandgang
