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
    if (m_pages.HasLargePages()) WriteUpcb(dut, kSecondUpcbBlock, ControlBlock(dut, kBottom1st));
}

ServedPage Gbbm2UpcbScheme::GeneratedPageGet(u32 index, u32 page, ImagePageInfo& info) {
    if (!m_pages.HasLargePages()) return PlainGbbm2Scheme::GeneratedPageGet(index, page, info);
    if (page != 0) return m_pages.Serve(index, page);
    return m_pages.ServeOver(index, ImagePageFor(m_usUBABlkAmount + index, page, info));
}

Bytes Gbbm2UpcbScheme::PageDataGetRead(u32 blk, u32 page, ImagePageInfo& info) {
    return ImagePageFor(blk, page, info);
}

Bytes Gbbm2UpcbScheme::ImagePageFor(u32 blk, u32 page, const ImagePageInfo& info) {
    const bool elsewhere = blk == m_usUBABlkAmount + kLpcbBlock && m_LPCB_Location == LpcbLocation::LastBlock;
    return elsewhere ? PageDataGetExtra(m_dev_blocks - 1, page, info) : ImagePage(blk, page, info);
}

Bytes Gbbm2UpcbScheme::PageDataGetExtra(u32 blk, u32 page, const ImagePageInfo& info) {
    const u64 offset = ImageOffset(blk, page);
    if (offset >= ImageOffset(m_img_blocks)) RaiseError(ERR_ADDRESS);

    const Bytes ready(info.image_p, info.image_last_p + 1);
    if (offset >= info.image_offset && offset - info.image_offset + m_page_sz_bytes <= ready.size()) {
        return ready.subspan(static_cast<std::size_t>(offset - info.image_offset), m_page_sz_bytes);
    }
    CopyFromImage(offset, m_fetched_page);
    return m_fetched_page;
}

}  // namespace nandgang
