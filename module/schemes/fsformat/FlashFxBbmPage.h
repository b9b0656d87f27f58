// The bad-block map page of the FlashFX translation layer, of which a device carries two copies.
//
// bytes    content
// 0-7      DB C0 95 77 7A 5C F7 2C
// 8-11     user blocks, with odd parity in bit 31
// 12-13    block size, with odd parity in bit 15
// 14-15    0x0000 in copy 0, 0xFFFF in copy 1
// 16-21    bytes 8-13 again
// 22-23    page size
// 24-25    0xFFFF
// 26-27    reserve blocks, with odd parity in bit 15, or 0xFFFF
// 28-29    bytes 26-27 again
// 30-31    0xFFFF
// 32 + 4j  the entry of the j-th block from the device's top; 0xFFFFFFFF when that block is free
//
// Numbers are little-endian. Version 1.11 has 120 entries. Version 3.0 has as many as fill the main area, and on
// a 16-bit bus it exchanges the bytes of every word.
#pragma once

#include "bbm/pages.h"
#include "ecc/parity_bit.h"

namespace nandgang {

// The ways in which the targets' map pages differ.
struct FlashFxFormat {
    enum class Version { V1_11, V3_0 };

    enum class BlockSize {
        Words,  // the low 16 bits of a block's main words
        Code,   // a block's main bytes; from 32 KiB to 2 MiB, their binary logarithm
    };

    // How the entry of a replacement names the bad block.
    enum class Entry {
        InDevice,            // its number, with bit 31 set
        InRegion,            // counted from the region's first block, with bit 31 set
        InRegionWithParity,  // likewise, with odd parity in bit 31
    };

    Version version = Version::V1_11;
    BlockSize block_size = BlockSize::Words;
    Entry entry = Entry::InDevice;
    ParityBitForm parity = ParityBitForm::Setting;
    bool knows_large_pages = false;  // the page size is 2048 for any page above 512 bytes; otherwise always 512
    bool states_reserve = false;
    bool tags_spare = false;  // the upper half of a small 16-bit page's spare area names the DUT and the copy
};

// The part of the device that FlashFX manages, as its map page describes it.
struct FlashFxRegion {
    u32 first_block = 0;
    u32 user_blocks = 0;
    u32 reserve_blocks = 0;
};

// Builds both copies of one device's page: first the entries, then Finish.
class FlashFxBbmPage {
public:
    static constexpr u32 kCopies = 2;

    FlashFxBbmPage(const BadBlockMgr& scheme, const FlashFxFormat& format, const FlashFxRegion& region,
                   DutPages& copies, u32 dut);

    // The most bad blocks that the target accepts with a table of this size.
    u32 BadBlockLimit() const;

    void MarkUnusable(u32 block) { SetEntry(block, kUnusableEntry); }
    void MarkMapPair(u32 lower_block);
    void MarkReplacement(const BB_LIST_ENTRY& bad);

    // Whether a block was marked that lies too far from the top to have an entry.
    bool Overflowed() const { return m_overflowed; }

    void Finish();

private:
    static constexpr u32 kUnusableEntry = 0x7FFFFFFE;
    static constexpr u32 kMapEntry = 0x7FFFFFFF;

    bool IsVersion3() const { return m_format.version == FlashFxFormat::Version::V3_0; }
    u32 EntryCount() const;
    void SetEntry(u32 block, u32 entry);
    u32 BlockSizeField() const;
    void WriteHeader(Bytes page, u32 copy) const;
    void TagSpare(Bytes page, u32 copy) const;

    const BadBlockMgr& m_scheme;
    const FlashFxFormat& m_format;
    const FlashFxRegion& m_region;
    u32 m_dut;
    std::array<Bytes, kCopies> m_copies;
    bool m_overflowed = false;
};

}  // namespace nandgang
