#include "schemes/replacement/RbaMapScheme.h"

#include "schemes/replacement/reserve_plan.h"
#include "schemes/reports.h"

namespace nandgang {

void RbaMapScheme::BlockNumTranslate(u32 logical, PhysBlocks& phys) {
    const bool from_image = logical < m_usUBABlkAmount;
    TranslateReplacing(from_image ? HomeBlock(logical) : m_usRBAStartNo + (logical - m_usUBABlkAmount), phys);
}

ServedPage RbaMapScheme::PageDataGet(u32 blk, u32 page, ImagePageInfo& info) {
    if (blk < m_usUBABlkAmount) return BadBlockMgr::PageDataGet(blk, page, info);
    const u32 copy = blk - m_usUBABlkAmount;
    if (copy >= m_layout.map_blocks) RaiseError(ERR_INTERNAL, "assert failed: bmp_copy<2 && bmp_copy>=0");
    return page == 0 && copy < m_layout.copies ? m_pages.Serve() : ServedPage::Shared(BlankPage());
}

void RbaMapScheme::PrepareDevice(u32 dut) {
    const Bytes page = m_pages.Fresh(dut);
    CheckMapBlocks(dut);
    CreateMappings(dut);
    if (CheckRoom(dut)) BMPBufferGenerate(dut, page);
    CheckUsedReplacements(dut);
}

bool RbaMapScheme::IsReplacementUsed(u32 bad_block) {
    return MapBlocks().Contains(bad_block) || RbaScheme::IsReplacementUsed(bad_block);
}

bool RbaMapScheme::CheckRoom(u32 dut) {
    return CheckMapRoom(*this, dut, kMapEntriesPerSector);
}

}  // namespace nandgang
