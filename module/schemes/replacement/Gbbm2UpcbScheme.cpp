#include "schemes/replacement/Gbbm2UpcbScheme.h"

namespace nandgang {

void Gbbm2UpcbScheme::ReadOwnSettings() {
    PlainGbbm2Scheme::ReadOwnSettings();

    const u32 location = SFValueGetPrivate(m_LPCB_location_str);
    switch (location) {
        case 0: Post("m_LPCB_Location=0, Next block after UPCB#2"); break;
        case 1: Post("m_LPCB_Location=1, Last block of device image"); break;
        case 2: Post("m_LPCB_Location=2, Last block of device image (DLL handle)"); break;
        default: Post("Error: m_LPCB_Location = %u is larger than 2", location); break;
    }
    m_LPCB_Location = location == 1 ? LpcbLocation::LastBlock : LpcbLocation::AfterSecondUpcb;
}

void Gbbm2UpcbScheme::PCBBufferGenerate(u32 dut) {
    PlainGbbm2Scheme::PCBBufferGenerate(dut);
    if (m_pages.HasLargePages()) WriteUpcb(dut, kSecondUpcbBlock, BlockOf(dut, kFirstUpcbBlock));
}

ServedPage Gbbm2UpcbScheme::GeneratedPageGet(u32 index, u32 page, ImagePageInfo& info) {
    if (!m_pages.HasLargePages()) return PlainGbbm2Scheme::GeneratedPageGet(index, page, info);
    if (page != 0) return m_pages.Serve(index, page);
    const bool in_last_block = index == kLpcbBlock && HasLpcbInLastBlock();
    return m_pages.ServeOver(index, in_last_block ? PageDataGetExtra(m_dev_blocks - 1, page)
                                                  : ImagePage(m_usUBABlkAmount + index, page, info));
}

ConstBytes Gbbm2UpcbScheme::PageDataGetExtra(u32 blk, u32 page) {
    if (blk >= m_img_blocks) RaiseError(ERR_ADDRESS, "Block %u is beyond the image's %u blocks", blk, m_img_blocks);
    CopyFromImage(ImageOffset(blk, page), m_fetched_page);
    return m_fetched_page;
}

void Gbbm2UpcbScheme::BlockNumTranslate(u32 logical, PhysBlocks& phys) {
    PlainGbbm2Scheme::BlockNumTranslate(IsOnlyRead(logical) ? LpcbLogicalBlock() : logical, phys);
}

ServedPage Gbbm2UpcbScheme::PageDataGet(u32 blk, u32 page, ImagePageInfo& info) {
    return IsOnlyRead(blk) ? ServedPage::Nothing() : PlainGbbm2Scheme::PageDataGet(blk, page, info);
}

Bytes Gbbm2UpcbScheme::PageDataGetRead(u32 blk, u32 page, ImagePageInfo& info) {
    const bool passed_over = HasLpcbInLastBlock() && blk >= LpcbLogicalBlock() && blk != m_dev_blocks - 1;
    return passed_over ? Bytes{} : ImagePage(blk, page, info);
}

}  // namespace nandgang
