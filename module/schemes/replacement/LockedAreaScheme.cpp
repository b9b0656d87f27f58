#include "schemes/replacement/LockedAreaScheme.h"

namespace nandgang {

void LockedAreaScheme::InitializeAreas() {
    InitializeWithReserve(static_cast<u32>(m_places.size()));
    ReadAreaSettings();
}

void LockedAreaScheme::PostUnlockedArea() const {
    Post("m_UnlockedAreaStartBlk=%u", m_UnlockedAreaStartBlk);
}

void LockedAreaScheme::CheckLayoutAndCountBlocks() {
    CheckAreasFitDevice();
    if (Reserve().End() != m_dev_blocks) RaiseError(ERR_CONFIG, "RBA area is not at the end of the device");
    CheckUserAreaClearOfReserve();
    if (m_UnlockedAreaStartBlk < m_usUBAStartNo) RaiseError(ERR_CONFIG, "Start of second partition is below UBA start");
    if (m_UnlockedAreaStartBlk >= m_usRBAStartNo) {
        RaiseError(ERR_CONFIG, "Start of second partition overlaps with RBA area");
    }
    CountUserBlocks();
}

void LockedAreaScheme::SelectGeneratedBlocks() {
    Select(GeneratedBlocks(), Selection::Both);
    CommitSelection();
}

ReserveAreas LockedAreaScheme::Areas() const {
    return {{0, m_UnlockedAreaStartBlk}, BlockRange::Between(m_UnlockedAreaStartBlk, m_usRBAStartNo), Reserve()};
}

void LockedAreaScheme::CalculateReplacementBlks(u32 dut) {
    const std::optional<ControlBlocks> control = AllocateReserve(m_bad_list[dut], Areas(), m_places);
    if (!control) RaiseError(ERR_DATA, "RBA table overflow");
    m_control_blocks[dut] = *control;
}

void LockedAreaScheme::BlockNumTranslate(u32 logical, PhysBlocks& phys) {
    if (logical < m_usUBABlkAmount) {
        TranslateReplacing(HomeBlock(logical), phys);
        return;
    }
    for (u32 dut : kDuts) phys[dut] = BlockOf(dut, GeneratedIndex(logical));
}

ServedPage LockedAreaScheme::PageDataGet(u32 blk, u32 page, ImagePageInfo& info) {
    if (page > m_pages_per_block) RaiseBeyondRange(blk, page);
    if (blk < m_usUBABlkAmount) return BadBlockMgr::PageDataGet(blk, page, info);
    return GeneratedPageGet(GeneratedIndex(blk), page, info);
}

u32 LockedAreaScheme::GeneratedIndex(u32 logical) const {
    if (!GeneratedBlocks().Contains(logical)) RaiseBlockBeyondRange(logical);
    return logical - m_usUBABlkAmount;
}

}  // namespace nandgang
