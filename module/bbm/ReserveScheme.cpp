#include "bbm/ReserveScheme.h"

namespace nandgang {

void ReserveScheme::InitializeWithReserve(u32 control_blocks) {
    m_usRBABlkAmount = SFValueGetPrivate(m_spec_func_RBA_size);
    RequireReserveOf(control_blocks);
    if (m_usRBABlkAmount > m_dev_blocks) RaiseError(ERR_CONFIG, "RBA area exceeds device size.");
    m_max_bad_blocks = m_usRBABlkAmount - control_blocks;
    BadBlockMgr::Initialize();
}

void ReserveScheme::RequireReserveOf(u32 least_blocks) const {
    if (m_usRBABlkAmount < least_blocks) RaiseError(ERR_CONFIG, "RBA area needs at least %u blocks", least_blocks);
}

void ReserveScheme::PlaceReserveAtTop(u32 blocks) {
    m_usRBABlkAmount = blocks;
    m_usRBAStartNo = m_dev_blocks - std::min(blocks, m_dev_blocks);
}

void ReserveScheme::ReadAreaSettings() {
    ReadReserveSettings();
    m_usUBAStartNo = SFValueGetPrivate(m_spec_func_UBA_start);
    PostUserArea();
}

void ReserveScheme::ReadReserveSettings() {
    m_usRBAStartNo = SFValueGetPrivate(m_spec_func_RBA_start);
    m_usRBABlkAmount = SFValueGetPrivate(m_spec_func_RBA_size);
    PostReserve();
}

void ReserveScheme::PostReserve() const {
    Post("m_usRBAStartNo=%u, m_usRBABlkAmount=%u", m_usRBAStartNo, m_usRBABlkAmount);
}

void ReserveScheme::PostUserArea() const {
    Post("m_usUBAStartNo=%u", m_usUBAStartNo);
}

void ReserveScheme::CheckAreas() const {
    CheckAreasFitDevice();
    CheckUserAreaClearOfReserve();
}

void ReserveScheme::CheckAreasFitDevice() const {
    RequireImageFitsDevice();
    if (m_usUBAStartNo >= m_dev_blocks) RaiseError(ERR_CONFIG, "UBA area exceeds device size.");
    if (!Reserve().FitsIn(m_dev_blocks)) RaiseError(ERR_CONFIG, "RBA area exceeds device size.");
}

void ReserveScheme::CheckUserAreaClearOfReserve() const {
    // The block right behind the RBA is refused too.
    if (BlockRange::Inclusive(m_usRBAStartNo, Reserve().End()).Contains(m_usUBAStartNo)) {
        RaiseError(ERR_CONFIG, "UBA start block is in RBA area.");
    }
}

void ReserveScheme::CountUserBlocks() {
    const u64 others = u64{m_usUBAStartNo} + (m_usUBAStartNo < m_usRBAStartNo ? m_usRBABlkAmount : 0);
    if (others > m_img_blocks) RaiseError(ERR_CONFIG, "UBA area exceeds device size.");
    m_usUBABlkAmount = m_img_blocks - static_cast<u32>(others);
}

void ReserveScheme::PostCapacity(u32 blocks) const {
    Post("Max user data size = %llu bytes", static_cast<unsigned long long>(ImageOffset(blocks)));
}

void ReserveScheme::CheckCapacity(u32 blocks) const {
    PostCapacity(blocks);
    UserDataSizeCheck(ImageOffset(blocks));
}

u32 ReserveScheme::HomeBlock(u32 logical) const {
    const u32 block = logical + m_usUBAStartNo;
    return m_usUBAStartNo <= m_usRBAStartNo && block >= m_usRBAStartNo ? block + m_usRBABlkAmount : block;
}

void ReserveScheme::ReplaceInTurn(u32 dut, u32 first) {
    ReserveAllocator good_blocks(BadBlocks(dut), BlockRange::From(first));
    for (BB_LIST_ENTRY& bad : m_bad_list[dut]) bad.replacement = good_blocks.TakeLowest();
}

}  // namespace nandgang
