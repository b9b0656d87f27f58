// A bad-block table as a flash controller stores it that lays 528-byte sectors one behind the other, across main
// and spare area.
//
// bytes of a sector  content
// 0-511              two bits for each of 2048 blocks, the lowest block in the low bits: 11 good, 00 bad
// 512-515            first sector only: the signature
// 516                first sector only: version 1
// 517-518            0xFF
// 519-527            GfRs9Ecc of bytes 0-518
#pragma once

#include "bbm/pages.h"
#include "ecc/gf_rs9_ecc.h"

namespace nandgang {

// A view of one page. An access beyond the page ends the operation.
class LinBbtTable {
public:
    static constexpr u32 kEntriesPerByte = 4;
    static constexpr u32 kBlocksPerSector = kSectorBytes * kEntriesPerByte;
    static constexpr u8 kGood = 3;
    static constexpr u8 kBad = 0;
    static constexpr u8 kVersion = 1;
    static constexpr std::string_view kMainSignature = "Bbt0";
    static constexpr std::string_view kMirrorSignature = "1tbB";

    using Code = EccCode<9>;

    // The page's first entry is that of `first_block`.
    LinBbtTable(const BadBlockMgr& scheme, Bytes page, u32 first_block = 0)
        : m_scheme(&scheme), m_page(page), m_first_block(first_block) {}

    std::span<u8, kSectorBytes> Entries(u32 sector) const { return Sector(sector).first<kSectorBytes>(); }
    Bytes Spare(u32 sector) const { return Sector(sector).subspan(kSectorBytes); }

    // The blocks of the device that a sector describes.
    BlockRange BlocksOf(u32 sector) const;

    // Where in the page a block's entry is, and its value.
    u32 OffsetOf(u32 block) const;
    u8 Entry(u32 block) const;

    void WriteEntries(u32 sector, const BadBlockList& bad_blocks) const;

    void WriteHeader(std::string_view signature) const;
    bool HasHeader(std::string_view signature) const;

    Code ComputeCode(u32 sector) const;
    void StoreCode(u32 sector, const Code& code) const;
    Code WriteCode(u32 sector) const;

private:
    std::span<u8, kSectorWithSpareBytes> Sector(u32 index) const {
        return PageWriter(*m_scheme, m_page).Sector<kSectorWithSpareBytes>(index * kSectorWithSpareBytes);
    }

    const BadBlockMgr* m_scheme;
    Bytes m_page;
    u32 m_first_block;
};

}  // namespace nandgang
