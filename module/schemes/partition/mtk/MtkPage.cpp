#include "schemes/partition/mtk/MtkPage.h"

#include <bit>
#include <limits>

#include "ecc/mtk_ecc.h"

namespace nandgang {
namespace {

constexpr u32 kWordBytes = 4;
constexpr u32 kBootHeaderCopies = 8;
constexpr u32 kBootHeaderBytes = 64;

}  // namespace

// Eight copies of 64 bytes, each with
//   24  u32     a check word that covers the ex-header, where there is one
//   50  6 u16   the boot partition's second to seventh block; 0 for those that it does not have
void MtkPage::WriteBootHeader(BlockRange boot, const BlockMap& places) {
    constexpr u32 kBlocksOffset = 50;
    constexpr u32 kListedBlocks = 6;
    for (u32 copy = 0; copy < kBootHeaderCopies; ++copy) {
        PageWriter writer = Writer().At(copy * kBootHeaderBytes + kBlocksOffset);
        for (u32 index = 1; index <= kListedBlocks; ++index) {
            writer.U16(index < boot.count ? places.Get(m_dut, boot.first + index) : 0);
        }
    }
}

void MtkPage::FoldIntoBootHeader(const ExHeader& header) {
    constexpr u32 kCheckOffset = 24;
    u32 folded = 0;
    for (u32 at = 0; at < header.size(); at += kWordBytes) folded ^= LoadLe32(header, at);
    for (u32 copy = 0; copy < kBootHeaderCopies; ++copy) {
        const u32 at = copy * kBootHeaderBytes + kCheckOffset;
        Writer().At(at).U32(PageReader(*m_scheme, m_page).U32(at) ^ folded);
    }
}

//   0x20  10 entries of 8 bytes, each opening with a u32: the first ten blocks
//   0x6C  u32  the last block
void MtkPage::FillExHeader(ExHeader& header, BlockRange blocks) const {
    constexpr u32 kEntriesOffset = 0x20;
    constexpr u32 kEntries = 10;
    constexpr u32 kEntryBytes = 8;
    constexpr u32 kLastBlockOffset = 0x6C;
    for (u32 index = 0; index < std::min(blocks.count, kEntries); ++index) {
        StoreLe32(header, kEntriesOffset + index * kEntryBytes, NumberOf(blocks.first + index));
    }
    StoreLe32(header, kLastBlockOffset, NumberOf(blocks.Last()));
}

void MtkPage::WriteListHeader() {
    Writer().Text("MTK_FOTA_SUPER_BLOCK_HEADER_V01");
}

//     4  u32  the number of entries in use
//     8  10 entries of 3 u32: first block, last block, last block of the reservation; zeros when not in use
//   128  2 u32: first and last block of the U-image, or 0xFF; then eight 0xFF
//   144  4 further entries, then zeros
//   268  u32  the sum of the words before it
void MtkPage::WriteSpacePage(const MtkListing& listing) {
    constexpr u32 kEntries = 14;
    constexpr u32 kEntryBytes = 12;
    constexpr u32 kEntriesBeforeSlot = 10;
    constexpr u32 kSlotEnd = 144;
    constexpr u32 kSumOffset = 268;

    PageWriter writer = Writer().At(kWordBytes).U32(listing.end - listing.first);
    for (u32 entry = 0; entry < kEntries; ++entry) {
        if (entry == kEntriesBeforeSlot) {
            if (const MtkPartition* u_image = listing.u_image) {
                writer.U32(NumberOf(u_image->blocks.first)).U32(NumberOf(u_image->blocks.Last()));
            }
            writer.Fill(kErasedByte, kSlotEnd - writer.Offset());
        }
        if (listing.first + entry < listing.end) {
            WriteSpaceEntry(writer, listing.partitions[listing.first + entry]);
        } else {
            writer.Fill(0, kEntryBytes);
        }
    }
    writer.Fill(0, kSumOffset - writer.Offset());

    u32 sum = 0;
    for (u32 at = 0; at < kSumOffset; at += kWordBytes) sum += LoadLe32(m_page, at);
    writer.U32(sum);
}

void MtkPage::WriteSpaceEntry(PageWriter& writer, const MtkPartition& partition) const {
    const u32 first = NumberOf(partition.blocks.first);
    const u32 last = NumberOf(partition.blocks.Last());
    writer.U32(first).U32(last).U32(partition.max_blocks != 0 ? first + partition.max_blocks - 1 : last);
}

//     8  10 entries of 16 bytes: u32 first block, 0 when not in use; then "ENFB" or "RESB" for a marked partition
//   160  u32 or u16  the number of partitions listed
void MtkPage::WriteListPage(const MtkListing& listing, bool short_count) {
    constexpr u32 kEntriesOffset = 8;
    constexpr u32 kEntries = 10;
    constexpr u32 kEntryBytes = 16;
    constexpr u32 kCountOffset = 160;

    for (u32 entry = 0; entry < kEntries; ++entry) {
        const MtkPartition& partition = listing.partitions[listing.first + entry];
        const bool in_use = listing.first + entry < listing.end;
        const bool hidden = entry == 0 && listing.hides_first;
        const u32 start = in_use && !hidden ? NumberOf(partition.blocks.first) : 0;

        PageWriter writer = Writer().At(kEntriesOffset + entry * kEntryBytes).U32(start);
        if (partition.marked_enfb) {
            writer.Text("ENFB");
        } else if (partition.marked_resb) {
            writer.Text("RESB");
        }
        if (in_use && partition.heads_list) writer.At(kEntriesOffset).U32(start);
    }
    if (short_count) {
        Writer().At(kCountOffset).U16(listing.end - listing.first);
    } else {
        Writer().At(kCountOffset).U32(listing.end - listing.first);
    }
}

// A u32 for each block of the partition, naming the block that follows it; the last lies past the partition.
void MtkPage::WriteBlockTable(BlockRange partition, u32 first_entry, u32 entries_per_page) {
    PageWriter writer = Writer();
    const u32 end = std::min(partition.count, first_entry + entries_per_page);
    for (u32 entry = first_entry; entry < end; ++entry) writer.U32(NumberOf(partition.first + 1 + entry));
}

//   64, 320  u32  the region's blocks that hold no logical block
void MtkPage::WriteRegionHead(u32 spare_blocks) {
    for (u32 offset : {64U, 320U}) Writer().At(offset).U32(spare_blocks);
}

// The spare area in the first format; k counts the sectors.
//                    large page   other pages
//   code             44 + 4 k     8
//   checksum         the last two bytes
//   code, head page  16 k + 8     0
//   u32 head value   4            12
void MtkPage::Seal(const MtkSpareFormat& format) {
    const u32 sectors = format.large_page ? kLargePageSectors : 1;
    if (format.version2) return SetSpareAreaValues_Ver2(sectors, false);
    SetSpareAreaValues(sectors, format.large_page ? 44 : 8, kWordBytes);
    WriteSpareChecksum();
}

void MtkPage::SealHead(const MtkSpareFormat& format, std::optional<u32> head_value) {
    const u32 sectors = format.large_page ? format.large_head_sectors : 1;
    if (format.version2) return SetSpareAreaValues_Ver2(sectors, true);
    SetSpareAreaValues(sectors, format.large_page ? 8 : 0, kSectorSpareBytes);
    if (head_value) SpareWriter().At(format.large_page ? 4 : 12).U32(*head_value);
}

NearestErasedSpare MtkPage::SmallHeadSpareNearestErased(std::optional<u32> largest_head_value) {
    // Each of the code's two words has 12 bits.
    constexpr u32 kCodeWordBits = 0x0FFF;
    NearestErasedSpare spare;
    spare.fill(kErasedByte);
    StoreLe16(spare, 0, kCodeWordBits);
    StoreLe16(spare, 2, kCodeWordBits);
    if (largest_head_value) {
        const u32 value = *largest_head_value;
        StoreLe32(spare, 12, value == 0 ? 0 : std::numeric_limits<u32>::max() >> std::countl_zero(value));
    }
    return spare;
}

void MtkPage::SetSpareAreaValues(u32 sectors, u32 first_offset, u32 stride) {
    WriteSectorCodes(*m_scheme, m_page, {first_offset, stride, sectors}, GetECCVal);
}

void MtkPage::WriteSpareChecksum() {
    const u32 checksum_offset = m_scheme->m_page_sz_bytes - 2;
    u32 sum = 0;
    for (u32 at = m_scheme->m_mainarea_sz_bytes; at < checksum_offset; at += 2) sum += LoadLe16(m_page, at);
    Writer().At(checksum_offset).U16(sum);
}

// The second format has 16 bytes for each sector:
//    8  3 bytes  the code of its first half
//   11  3 bytes  the code of its second half
//   14  2 bytes  on a head page, the code of bytes 0 to 7
void MtkPage::SetSpareAreaValues_Ver2(u32 sectors, bool head) {
    constexpr u32 kTagBytes = 8;
    for (u32 sector = 0; sector < sectors; ++sector) {
        const u32 segment = sector * kSectorSpareBytes;
        PageWriter writer = SpareWriter().At(segment + kTagBytes);
        for (u32 half : {0U, kHalfSectorBytes}) {
            writer.Copy(make_ecc_256_ECC2(Writer().Sector<kHalfSectorBytes>(sector * kSectorBytes + half)));
        }
        if (head) writer.Copy(make_ecc_8_ECC2(writer.Sector<kTagBytes>(segment)));
    }
}

}  // namespace nandgang
