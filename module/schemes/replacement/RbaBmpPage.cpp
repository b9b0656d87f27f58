#include "schemes/replacement/RbaBmpPage.h"

namespace nandgang {

void WriteRbaBmpPage(const BadBlockMgr& scheme, Bytes page, RbaBmpPage form, std::span<const BB_LIST_ENTRY> entries) {
    constexpr u32 kMagic = 0xFDFE;
    const u32 count = static_cast<u32>(entries.size());
    if (form == RbaBmpPage::BigEndian) {
        PageWriter(scheme, page, ByteOrder::Big).U16(kMagic).U16(count).Pairs(entries);
    } else {
        PageWriter(scheme, page).U16(kMagic).U16(form == RbaBmpPage::Counted ? count + 1 : 1).Pairs(entries);
    }
}

void StoreCodeBeforeEnd(const BadBlockMgr& scheme, Bytes page, u32 distance, ConstBytes code) {
    PageWriter(scheme, page).At(scheme.m_page_sz_bytes - distance).Copy(code);
}

}  // namespace nandgang
