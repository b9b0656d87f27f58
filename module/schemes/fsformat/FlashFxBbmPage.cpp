/*
 * Turns the decisions about a device's bad blocks into the bytes of its two map pages. The Mark
 * methods go through SetEntry, which writes the same entry to both copies at a place counted from
 * the device's top. Finish then adds the headers, in which the copies differ, exchanges bytes for
 * version 3.0 and tags the spare area if the format wants it.
 */
#include "schemes/fsformat/FlashFxBbmPage.h"

namespace nandgang {
namespace {

constexpr std::array<u8, 8> kSignature{0xDB, 0xC0, 0x95, 0x77, 0x7A, 0x5C, 0xF7, 0x2C};
constexpr u32 kHeaderBytes = 32;
constexpr u32 kEntryBytes = 4;
constexpr u32 kReplacementFlag = 0x80000000;
constexpr u32 kUnusedField = 0xFFFF;

}  // namespace

FlashFxBbmPage::FlashFxBbmPage(const BadBlockMgr& scheme, const FlashFxFormat& format, const FlashFxRegion& region,
                               DutPages& copies, u32 dut)
    : m_scheme(scheme),
      m_format(format),
      m_region(region),
      m_dut(dut),
      m_copies{copies.Fresh(dut, 0), copies.Fresh(dut, 1)} {}

u32 FlashFxBbmPage::EntryCount() const {
    return ((IsVersion3() ? m_scheme.m_mainarea_sz_bytes : kSectorBytes) - kHeaderBytes) / kEntryBytes;
}

// With 2048-byte pages, version 3.0 has (2048 - 32) / 4 = 504 entries, of which the map pair takes
// two, so 502 remain. For main areas other than 512, 2048 or 4096 bytes the answer is the device's
// block count, which sets no real limit.
u32 FlashFxBbmPage::BadBlockLimit() const {
    constexpr u32 kVersion1Limit = 114;
    if (!IsVersion3()) return kVersion1Limit;
    const u32 main_bytes = m_scheme.m_mainarea_sz_bytes;
    const bool limited =
        main_bytes == kSectorBytes || main_bytes == kLargePageBytes || main_bytes == 2 * kLargePageBytes;
    return limited ? EntryCount() - kCopies : m_scheme.m_dev_blocks;
}

void FlashFxBbmPage::MarkMapPair(u32 lower_block) {
    for (u32 copy = 0; copy < kCopies; ++copy) SetEntry(lower_block + copy, kMapEntry);
}

// The entry's place stands for the replacement, its value for the bad block. If the region starts
// at block 10, bad block 14 becomes 0x8000000E with InDevice and 0x80000004 with InRegion.
void FlashFxBbmPage::MarkReplacement(const BB_LIST_ENTRY& bad) {
    using enum FlashFxFormat::Entry;
    const u32 number = m_format.entry == InDevice ? bad.block : bad.block - m_region.first_block;
    SetEntry(bad.replacement, m_format.entry == InRegionWithParity ? InsertParityBit<31>(number, m_format.parity)
                                                                   : number | kReplacementFlag);
}

void FlashFxBbmPage::SetEntry(u32 block, u32 entry) {
    const u32 position = m_scheme.m_dev_blocks - 1 - block;
    // An entry past the table is dropped and just noted, so the caller must ask Overflowed before
    // relying on the page.
    if (position >= EntryCount()) {
        m_overflowed = true;
        return;
    }
    for (const Bytes page : m_copies) PageWriter(m_scheme, page).At(kHeaderBytes + position * kEntryBytes).U32(entry);
}

void FlashFxBbmPage::Finish() {
    for (u32 copy = 0; copy < kCopies; ++copy) {
        const Bytes page = m_copies[copy];
        WriteHeader(page, copy);
        // This exchanges header and entries together, so on a 16-bit bus a second Finish would
        // turn the entries back.
        if (IsVersion3()) ReverseGroups(page.first(m_scheme.m_mainarea_sz_bytes), m_scheme.m_dev_word_size);
        if (m_format.tags_spare) TagSpare(page, copy);
    }
}

u32 FlashFxBbmPage::BlockSizeField() const {
    constexpr u32 kSmallestCoded = 32 * 1024;
    constexpr u32 kLargestCoded = 2048 * 1024;
    const u32 words = m_scheme.m_page_size * m_scheme.m_pages_per_block;
    if (m_format.block_size == FlashFxFormat::BlockSize::Words) return static_cast<u16>(words);

    const u32 bytes = words * m_scheme.m_dev_word_size;
    const bool coded = std::has_single_bit(bytes) && bytes >= kSmallestCoded && bytes <= kLargestCoded;
    // 64 pages of 2048 bytes make 131072 bytes, coded as 17, while 16 KiB is below the coded range
    // and stays 16384.
    return coded ? static_cast<u32>(std::countr_zero(bytes)) : bytes;
}

void FlashFxBbmPage::WriteHeader(Bytes page, u32 copy) const {
    const u32 user_blocks = InsertParityBit<31>(m_region.user_blocks, m_format.parity);
    const u32 block_size = InsertParityBit<15>(BlockSizeField(), m_format.parity);
    const u32 reserve = m_format.states_reserve
                            ? InsertParityBit<15>(static_cast<u16>(m_region.reserve_blocks), m_format.parity)
                            : kUnusedField;
    const bool large = m_format.knows_large_pages && m_scheme.m_mainarea_sz_bytes > kSectorBytes;

    // The fields follow one another without gaps, so the order of these writes fixes their
    // offsets.
    PageWriter header(m_scheme, page);
    header.Copy(kSignature);
    header.U32(user_blocks).U16(block_size).U16(copy == 0 ? 0x0000 : 0xFFFF);
    header.U32(user_blocks).U16(block_size).U16(large ? kLargePageBytes : kSectorBytes);
    header.U16(kUnusedField).U16(reserve).U16(reserve);
}

// A larger page gets no tag: it would cover the bad-block mark.
void FlashFxBbmPage::TagSpare(Bytes page, u32 copy) const {
    constexpr u32 kFirstTag = 0x50;
    if (m_scheme.m_mainarea_sz_bytes != kSectorBytes) return;
    // Copy 1 of DUT 2 gets 0x50 + 2 * 2 + 1 = 0x55.
    std::ranges::fill(page.subspan(kSectorBytes + m_scheme.m_spare_size),
                      static_cast<u8>(kFirstTag + kCopies * m_dut + copy));
}

}  // namespace nandgang
