// Pages that a scheme generates: a buffer for each device, and bounds-checked writing and reading of fields.
// An access outside a page ends the operation with error 552; a scheme keeps that from happening by refusing
// the geometry or failing the device first.
#pragma once

#include <string_view>

#include "bbm/BadBlockMgr.h"

namespace nandgang {

// `count` whole pages for each DUT in host memory, all 0xFF at first.
class DutPages {
public:
    // `no_memory` is the text of the error report when the host has no room for them.
    explicit DutPages(const BadBlockMgr& scheme, u32 count = 1, const char* no_memory = kNoHostMemory);

    Bytes Page(u32 dut, u32 index = 0) { return All(dut).subspan(CheckedOffset(index), m_scheme->m_page_sz_bytes); }

    // The page with nothing left in it of the previous device: where building a page starts.
    Bytes Fresh(u32 dut, u32 index = 0);

    // The DUT's first page, made a copy of `page`.
    Bytes CopyOf(u32 dut, ConstBytes page);
    // The same for a table page as BB_TableAnalyzeResult gets it, with the low byte of each bus word first.
    Bytes FromBusWords(u32 dut, std::span<const u16> words);
    // The DUT's pages, one after the other.
    Bytes All(u32 dut);

    ServedPage Serve(u32 index = 0);

    // Serves each DUT a copy of `page` that `overlay(dut, copy)` has changed.
    template <typename Overlay>
    ServedPage ServeOverlaid(ConstBytes page, Overlay overlay) {
        for (u32 dut : kDuts) overlay(dut, CopyOf(dut, page));
        return Serve();
    }

private:
    u32 CheckedOffset(u32 index) const;

    const BadBlockMgr* m_scheme;
    u32 m_count;
    HostArray<u8> m_bytes;
};

// A page that a read has been given the place of, for a scheme that puts right what the device holds in it. The
// device's words are in only once the read asks for the next page or ends the range; a range that was broken off
// takes its buffer with it, and the page is dropped.
class ArrivingReadPage {
public:
    struct Page {
        u32 block = 0;
        u32 page = 0;
        Bytes bytes;
        ImagePageInfo range;  // the host's buffer of the range that holds it
    };

    void Hold(const Page& page) { m_page = page; }
    void Drop() { m_page.reset(); }

    // At a request of the read: the page held before, when it lies in the range that the request is for.
    std::optional<Page> Arrived(const ImagePageInfo& range) {
        if (m_page && m_page->range.image_p != range.image_p) m_page.reset();
        return Arrived();
    }
    // At the end of the range.
    std::optional<Page> Arrived() { return std::exchange(m_page, std::nullopt); }

private:
    std::optional<Page> m_page;
};

// The image's page, except that a blank one is not programmed; it is verified like any other.
ServedPage ServeUnlessBlank(BadBlockMgr& scheme, u32 blk, u32 page, const ImagePageInfo& info);

// Reads fields at given offsets.
class PageReader {
public:
    PageReader(const BadBlockMgr& scheme, ConstBytes page, ByteOrder order = ByteOrder::Little)
        : m_scheme(&scheme), m_page(page), m_order(order) {}

    u8 U8(u32 offset) const { return Span(offset, 1)[0]; }
    u16 U16(u32 offset) const;
    u32 U32(u32 offset) const;
    bool HasText(u32 offset, std::string_view text) const;

    // Entry `index` of the table of one or two bits an entry at `offset`; entry 0 is in the low bits of its first byte.
    bool Bit(u32 offset, u32 index) const { return (U8(offset + index / 8) >> (index % 8) & 1) != 0; }
    u8 TwoBits(u32 offset, u32 index) const { return U8(offset + index / 4) >> (index % 4 * 2) & 3; }

    ConstBytes Span(u32 offset, std::size_t length) const;

    template <std::size_t kLength = kSectorBytes>
    std::span<const u8, kLength> Sector(u32 offset = 0) const {
        return Span(offset, kLength).template first<kLength>();
    }

private:
    const BadBlockMgr* m_scheme;
    ConstBytes m_page;
    ByteOrder m_order;
};

// Writes fields one after the other: PageWriter(*this, page).At(16).U16(count).Pairs(entries).
// A value that is too wide for its field keeps its low bits.
class PageWriter {
public:
    PageWriter(const BadBlockMgr& scheme, Bytes page, ByteOrder order = ByteOrder::Little)
        : m_scheme(&scheme), m_page(page), m_order(order) {}

    PageWriter& At(u32 offset);
    PageWriter& Skip(u32 length) { return At(m_offset + length); }

    PageWriter& U8(u32 value);
    PageWriter& U16(u32 value);
    PageWriter& U32(u32 value);
    PageWriter& Copy(ConstBytes bytes);
    PageWriter& Copy(std::initializer_list<u8> bytes) { return Copy(ConstBytes(bytes.begin(), bytes.size())); }
    PageWriter& Fill(u8 value, u32 length);

    // The characters, without a terminator.
    PageWriter& Text(std::string_view text);

    // Each entry's bad block, or its bad block and replacement, in 16 bits each.
    PageWriter& Blocks(std::span<const BB_LIST_ENTRY> entries);
    PageWriter& Pairs(std::span<const BB_LIST_ENTRY> entries);

    // Sets entry `index` of the table of one or two bits an entry that starts at the current offset, which
    // stays. Entry 0 is in the low bits of the first byte.
    PageWriter& Bit(u32 index, bool value) { return BitField(index, 1, value ? 1 : 0); }
    PageWriter& TwoBits(u32 index, u32 value) { return BitField(index, 2, value); }

    u32 Offset() const { return m_offset; }
    bool HasRoom(u64 length) const { return m_offset + length <= m_page.size(); }

    // Stretches of the page, such as the sector that a code is computed over.
    Bytes Span(u32 offset, std::size_t length) const;

    template <std::size_t kLength = kSectorBytes>
    std::span<u8, kLength> Sector(u32 offset = 0) const {
        return Span(offset, kLength).template first<kLength>();
    }

private:
    Bytes Take(std::size_t length);
    PageWriter& BitField(u32 index, u32 width, u32 value);

    const BadBlockMgr* m_scheme;
    Bytes m_page;
    ByteOrder m_order;
    u32 m_offset = 0;
};

// Where a spare area has the codes of the page's first sectors.
struct SectorCodePlaces {
    u32 first_in_spare;
    u32 stride = kSectorSpareBytes;
    u32 sectors = kLargePageSectors;
};

// Stores `code_of(sector)` for each of those sectors.
template <typename SectorCode>
void WriteSectorCodes(const BadBlockMgr& scheme, Bytes page, SectorCodePlaces places, SectorCode code_of) {
    PageWriter writer(scheme, page);
    for (u32 sector = 0; sector < places.sectors; ++sector) {
        writer.At(scheme.m_mainarea_sz_bytes + places.first_in_spare + sector * places.stride);
        writer.Copy(code_of(writer.Sector(sector * kSectorBytes)));
    }
}

}  // namespace nandgang
