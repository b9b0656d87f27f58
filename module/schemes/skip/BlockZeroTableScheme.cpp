#include "schemes/skip/BlockZeroTableScheme.h"

namespace nandgang {

void BlockZeroTableScheme::Initialize() {
    BadBlockMgr::Initialize();
    const PageRange table = TablePages();
    const u32 least_pages = table.first + table.count;
    RequireGeometry(m_pages_per_block >= least_pages, Message("at least %u pages in a block", least_pages).Text());
}

ServedPage BlockZeroTableScheme::PageDataGet(u32 blk, u32 page, ImagePageInfo& info) {
    const PageRange table = TablePages();
    const bool in_table = blk == 0 && page >= table.first && page < table.first + table.count;
    if (!in_table) return BadBlockMgr::PageDataGet(blk, page, info);

    const ConstBytes ground = KeepsImageData(page) ? ImagePage(blk, page, info) : BlankPage();
    return m_table_image.ServeOverlaid(ground, [&](u32 dut, Bytes bytes) { WriteTablePage(dut, page, bytes); });
}

}  // namespace nandgang
