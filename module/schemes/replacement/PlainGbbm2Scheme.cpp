#include "schemes/replacement/PlainGbbm2Scheme.h"

namespace nandgang {

// A job must have both, although nothing depends on their values.
void PlainGbbm2Scheme::ReadOwnSettings() {
    SFValueGetPrivate(m_OS_startblk_str);
    SFValueGetPrivate(m_OS_numblks_str);
}

void PlainGbbm2Scheme::PCBBufferGenerate(u32 dut) {
    WriteUpcb(dut, kFirstUpcbBlock, BlockOf(dut, kSecondUpcbBlock));
    WriteLpcb(dut, kLpcbBlock, BlockOf(dut, kLpcbBlock));
}

ServedPage PlainGbbm2Scheme::GeneratedPageGet(u32 index, u32 page, ImagePageInfo& info) {
    const Composition& layout = m_pages.Layout();
    const bool has_info = page >= layout.first_info_page && page < layout.first_map_page;
    if (index != kLpcbBlock || !has_info) return m_pages.Serve(index, page);

    const ConstBytes image_page = ImagePage(m_usUBABlkAmount + index, page, info);
    return m_pages.HasLargePages() ? m_pages.ServeOver(index, image_page) : ServedPage::Shared(image_page);
}

}  // namespace nandgang
