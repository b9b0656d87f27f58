#include "bbm/pages.h"

namespace nandgang {
namespace {

void RequireInside(const BadBlockMgr& scheme, ConstBytes page, u32 offset, std::size_t length) {
    if (u64{offset} + length <= page.size()) return;
    scheme.RaiseError(ERR_DATA, "%zu bytes at offset %u do not fit a page of %zu bytes", length, offset, page.size());
}

}  // namespace

DutPages::DutPages(const BadBlockMgr& scheme, u32 count, const char* no_memory)
    : m_scheme(&scheme),
      m_count(count),
      m_bytes(scheme.Host(), u64{count} * kDutCount * scheme.m_page_sz_bytes, kErasedByte, no_memory,
              scheme.UnderOwnName(ERR_CONFIG)) {}

Bytes DutPages::Fresh(u32 dut, u32 index) {
    const Bytes page = Page(dut, index);
    std::ranges::fill(page, kErasedByte);
    return page;
}

Bytes DutPages::All(u32 dut) {
    const u32 length = m_bytes.size() / kDutCount;
    return {m_bytes.data() + dut * length, length};
}

ServedPage DutPages::Serve(u32 index) {
    PageData pages;
    for (u32 dut : kDuts) pages[dut] = Page(dut, index);
    return ServedPage::PerSocket(pages);
}

u32 DutPages::CheckedOffset(u32 index) const {
    if (index >= m_count)
        m_scheme->RaiseError(ERR_ADDRESS, "Page %u is beyond the %u pages kept for each DUT", index, m_count);
    return index * m_scheme->m_page_sz_bytes;
}

Bytes DutPages::CopyOf(u32 dut, ConstBytes page) {
    const Bytes copy = Fresh(dut);
    PageWriter(*m_scheme, copy).Copy(page);
    return copy;
}

Bytes DutPages::FromBusWords(u32 dut, std::span<const u16> words) {
    const Bytes page = Fresh(dut);
    m_scheme->BBTable_Flexmemcpy(page, words);
    m_scheme->BBMgr_SwapEndian(page);
    return page;
}

ServedPage ServeUnlessBlank(BadBlockMgr& scheme, u32 blk, u32 page, const ImagePageInfo& info) {
    const ConstBytes data = scheme.ImagePage(blk, page, info);
    if (scheme.CurrentOperation() != HOST_OP_PROGRAM || !IsErased(data)) return ServedPage::Shared(data);
    dbgprintf("Page Skip on Blk = %u, Page = %u\n", blk, page);
    return ServedPage::Nothing();
}

u16 PageReader::U16(u32 offset) const {
    const ConstBytes field = Span(offset, 2);
    return m_order == ByteOrder::Little ? LoadLe16(field) : LoadBe16(field);
}

u32 PageReader::U32(u32 offset) const {
    const ConstBytes field = Span(offset, 4);
    return m_order == ByteOrder::Little ? LoadLe32(field) : LoadBe32(field);
}

bool PageReader::HasText(u32 offset, std::string_view text) const {
    return std::ranges::equal(Span(offset, text.size()), text,
                              [](u8 byte, char c) { return byte == static_cast<u8>(c); });
}

ConstBytes PageReader::Span(u32 offset, std::size_t length) const {
    RequireInside(*m_scheme, m_page, offset, length);
    return m_page.subspan(offset, length);
}

PageWriter& PageWriter::At(u32 offset) {
    m_offset = offset;
    return *this;
}

PageWriter& PageWriter::U8(u32 value) {
    Take(1)[0] = static_cast<u8>(value);
    return *this;
}

PageWriter& PageWriter::U16(u32 value) {
    (m_order == ByteOrder::Little ? StoreLe16 : StoreBe16)(Take(2), 0, value);
    return *this;
}

PageWriter& PageWriter::U32(u32 value) {
    (m_order == ByteOrder::Little ? StoreLe32 : StoreBe32)(Take(4), 0, value);
    return *this;
}

PageWriter& PageWriter::Copy(ConstBytes bytes) {
    std::ranges::copy(bytes, Take(bytes.size()).begin());
    return *this;
}

PageWriter& PageWriter::Fill(u8 value, u32 length) {
    std::ranges::fill(Take(length), value);
    return *this;
}

PageWriter& PageWriter::Text(std::string_view text) {
    std::ranges::copy(text, Take(text.size()).begin());
    return *this;
}

PageWriter& PageWriter::Blocks(std::span<const BB_LIST_ENTRY> entries) {
    for (const BB_LIST_ENTRY& entry : entries) U16(entry.block);
    return *this;
}

PageWriter& PageWriter::Pairs(std::span<const BB_LIST_ENTRY> entries) {
    for (const BB_LIST_ENTRY& entry : entries) U16(entry.block).U16(entry.replacement);
    return *this;
}

PageWriter& PageWriter::BitField(u32 index, u32 width, u32 value) {
    const u32 per_byte = 8 / width;
    const u32 shift = index % per_byte * width;
    const u32 mask = ((1U << width) - 1) << shift;
    u8& byte = Span(m_offset + index / per_byte, 1)[0];
    byte = static_cast<u8>((byte & ~mask) | (value << shift & mask));
    return *this;
}

Bytes PageWriter::Span(u32 offset, std::size_t length) const {
    RequireInside(*m_scheme, m_page, offset, length);
    return m_page.subspan(offset, length);
}

Bytes PageWriter::Take(std::size_t length) {
    const Bytes field = Span(m_offset, length);
    m_offset += static_cast<u32>(length);
    return field;
}

}  // namespace nandgang
