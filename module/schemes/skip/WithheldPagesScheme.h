// Skipping on multi-level-cell devices whose target writes some pages of the first image block itself. Such a page
// takes only one programming, so it is neither programmed nor verified.
#pragma once

#include "bbm/BBMgr_Skip.h"

namespace nandgang {

class WithheldPagesScheme : public SkipScheme {
public:
    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        const ServedPage served = BadBlockMgr::PageDataGet(blk, page, info);
        const bool withheld = blk == 0 && std::ranges::find(m_withheld_pages, page) != m_withheld_pages.end();
        return withheld ? ServedPage::Nothing() : served;
    }

protected:
    WithheldPagesScheme(const SchemeArgs& args, std::span<const u8> pages)
        : SkipScheme(args), m_withheld_pages(pages) {}

private:
    std::span<const u8> m_withheld_pages;
};

}  // namespace nandgang
