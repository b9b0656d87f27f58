#include "schemes/replacement/RbaScheme.h"

#include "schemes/reports.h"

namespace nandgang {

void RbaScheme::Initialize() {
    InitializeAreas();
    CheckAreas();
    CheckGeometry();
    CountUserBlocks();
    CheckCapacity(m_usUBABlkAmount);
}

void RbaScheme::InitializeAreas() {
    InitializeWithReserve(m_control_blocks);
    ReadAreaSettings();
}

void RbaScheme::PrepareDevice(u32 dut) {
    CreateMappings(dut);
    CheckUsedReplacements(dut);
}

void RbaScheme::CreateMappings(u32 dut) {
    ReplaceInTurn(dut, m_usRBAStartNo + m_control_blocks);
}

void RbaScheme::CheckUsedReplacements(u32 dut) {
    if (!IsInPlay(dut)) return;
    for (const BB_LIST_ENTRY& bad : BadBlocks(dut)) {
        if (!IsReplacementUsed(bad.block) || IsAvailable(bad.replacement)) continue;
        FailForNoReplacement(*this, dut, bad.block);
        return;
    }
}

bool RbaScheme::IsReplacementUsed(u32 bad_block) {
    const BlockRange user_area = BlockRange::Between(m_usUBAStartNo, HomeBlock(m_usUBABlkAmount));
    return user_area.Contains(bad_block) && !Reserve().Contains(bad_block);
}

bool RbaScheme::CheckReserveRoom(u32 dut) {
    const u32 listed = BadBlocks(dut).Count();
    if (listed <= m_usRBABlkAmount - m_control_blocks) return true;
    FailForSmallReserve(*this, dut, listed, dut + 1);
    return false;
}

}  // namespace nandgang
