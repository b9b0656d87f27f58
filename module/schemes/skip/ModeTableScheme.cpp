#include "schemes/skip/ModeTableScheme.h"

#include "schemes/reports.h"

namespace nandgang {
namespace {

constexpr u32 kCountOffset = 16;
constexpr u32 kEntryBytes = 2;

}  // namespace

void ModeTableScheme::Initialize() {
    BadBlockMgr::Initialize();
    m_dev_offset = Setting(m_spec_func_offset);
    if (m_dev_offset >= GuaranteedGoodBlocks()) {
        RaiseError(ERR_CONFIG, "'%s' leaves no room for the image", m_spec_func_offset);
    }
}

ServedPage ModeTableScheme::PageDataGet(u32 blk, u32 page, ImagePageInfo& info) {
    return IsTableBlock(blk) ? m_table_image.Serve() : BadBlockMgr::PageDataGet(blk, page, info);
}

void ModeTableScheme::PrepareDevice(u32 dut) {
    if (m_dev_offset == 0) WriteTable(dut);
    if (!IsInPlay(dut)) m_bad_list[dut].CutTo(0);  // A failed device must not end the others' translation.
}

void ModeTableScheme::WriteTable(u32 dut) {
    const BadBlockList& bad_blocks = BadBlocks(dut);
    PageWriter table(*this, m_table_image.Fresh(dut));
    table.Text(m_format.signature).At(kCountOffset);
    if (m_format.wide_count) {
        table.U16(bad_blocks.Count() + 1);
    } else {
        table.U8(bad_blocks.Count() + 1);
    }
    table.U16(0);

    const ListPlace list{table.Offset(), kEntryBytes};
    if (!CheckListRoom(*this, dut, (m_page_sz_bytes - list.offset) / kEntryBytes)) return;
    for (const BB_LIST_ENTRY& bad : bad_blocks) table.U16(EntryFor(bad.block));
    CheckListClearOfMark(*this, dut, m_table_image.Page(dut), list, {0, m_pages_per_block});
}

u32 ModeTableScheme::EntryFor(u32 bad_block) const {
    if (m_format.address_shift == 0) return bad_block;
    return bad_block * m_page_size * m_pages_per_block >> m_format.address_shift;
}

}  // namespace nandgang
