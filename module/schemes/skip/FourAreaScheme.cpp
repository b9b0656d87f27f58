#include "schemes/skip/FourAreaScheme.h"

#include "schemes/reports.h"

namespace nandgang {

namespace {

constexpr Area kBootArea{0, 1, 1};
constexpr Area kLoaderArea{1, 11, 14};
constexpr u32 kThirdAreaSpares = 50;
constexpr u32 kFourthAreaSpares = 150;

}  // namespace

void FourAreaScheme::Initialize() {
    RequireGeometry(m_dev_blocks > kLoaderArea.end + kFourthAreaSpares, "more than 164 blocks");
    BadBlockMgr::Initialize();
}

int FourAreaScheme::BadBlocksReadNotify() {
    SetSetcotFlag();
    return BadBlockMgr::BadBlocksReadNotify();
}

void FourAreaScheme::SetSetcotFlag() const {
    DeselectSpares(Selection::Program);
    CommitSelection();
}

std::array<Area, 4> FourAreaScheme::Areas() const {
    return {kBootArea, kLoaderArea, Area{kLoaderArea.end, m_border - kThirdAreaSpares, m_border},
            Area{m_border, m_dev_blocks - kFourthAreaSpares, m_dev_blocks}};
}

Area FourAreaScheme::AreaOf(u32 block) const {
    // The spares at the top of a small device reach down into the third area.
    Area area = AreaAmong(Areas(), block);
    area.first_spare = std::min(area.first_spare, m_dev_blocks - kFourthAreaSpares);
    return area;
}

void FourAreaScheme::TranslateSpare(u32 logical, PhysBlocks& phys) {
    if (IsWritingImage()) {
        Post("A bad block (unused) padding sector is being translated. %u \n", logical);
        RaiseError(ERR_ADDRESS, "too many bad block");
    }
    AreaScheme::TranslateSpare(logical, phys);
}

void FourAreaScheme::PrepareDevice(u32 dut) {
    const BadBlockList& bad_blocks = BadBlocks(dut);
    if (bad_blocks.Contains(0)) FailForBothMapBlocks(*this, dut);

    bool out_of_spares = false;
    for (const BB_LIST_ENTRY& bad : bad_blocks.EntriesIn(BlockRange::From(kBootArea.end))) {
        const Area area = AreaAmong(Areas(), bad.block);
        out_of_spares |= bad_blocks.CountIn(BlockRange::Inclusive(area.first, bad.block)) > area.Spares().count;
        if (!out_of_spares) continue;
        FailDut(dut, "too many bad block in paartition 2 of socket %u \n", SocketOfDut(dut));
        if (m_reports == Reports::Once) return;
    }
}

}  // namespace nandgang
