#include "schemes/fsformat/VflContext.h"

#include "ecc/pocketmory_bch.h"

namespace nandgang {
namespace {

using enum PocketMoryLayout::PartitionNumber;

constexpr u32 kFirstEntries = 10;
constexpr u32 kUnusedEntries = 55;
constexpr u32 kListOffset = 152;
constexpr u32 kListPositions = 800;
constexpr u32 kBitmapOffset = 1752;
constexpr u32 kBitmapBytes = 256;
constexpr u32 kBlocksPerGroup = 8;
constexpr u32 kBitmapBlocks = kBitmapBytes * 8 * kBlocksPerGroup;
constexpr u32 kStatesOffset = 2008;

constexpr u8 kGoodState = 0;
constexpr u8 kBadState = 1;
constexpr u32 kBlocksPerState = 2;

constexpr u32 kTypeOffset = 4;  // in the metadata

struct SpareFormat {
    u32 main_bytes;
    u32 spare_bytes;
    u32 metadata_bytes;
};
constexpr SpareFormat kSpareOf2k{kLargePageBytes, kLargePageSpareBytes, 12};
constexpr SpareFormat kSpareOf4k{4096, 104, 20};

const SpareFormat& SpareFormatOf(const BadBlockMgr& scheme) {
    return scheme.m_mainarea_sz_bytes == kSpareOf4k.main_bytes ? kSpareOf4k : kSpareOf2k;
}

}  // namespace

void VflContext::RequireRoom(const BadBlockMgr& scheme, const PocketMoryLayout& layout) {
    const SpareFormat& format = SpareFormatOf(scheme);
    scheme.RequireGeometry(
        scheme.m_mainarea_sz_bytes == format.main_bytes && scheme.m_spare_sz_bytes >= format.spare_bytes,
        "pages of 2048+64 or 4096+104 bytes, or with more spare bytes");

    const u32 context_blocks = layout.UpToNext(kContext).count;
    if (context_blocks == 0 || context_blocks > kStates * kBlocksPerState) {
        scheme.RaiseError(ERR_CONFIG, "Partition 5 must have 1 to 8 blocks.");
    }
    if (layout.UpToNext(kVfsReserve).count > kListPositions) {
        scheme.RaiseError(ERR_CONFIG, "Partition 6 must not have more than 800 blocks.");
    }
}

VflContext::VflContext(const BadBlockMgr& scheme, const PocketMoryLayout& layout, u32 dut, u32 bank)
    : m_scheme(&scheme),
      m_layout(&layout),
      m_bad_blocks(&scheme.BadBlocks(dut)),
      m_bank(bank),
      m_base(layout.Bank(bank).first) {
    // Where both blocks of a pair are looked at, the second decides.
    m_states.fill(kErasedByte);
    const BlockRange blocks = layout.UpToNext(kContext);
    for (u32 index = 0; index < blocks.count; index += layout.Step()) {
        const bool bad = IsBad(blocks.first + index);
        m_states[index / kBlocksPerState] = bad ? kBadState : kGoodState;
        if (bad) ++m_bad_context_blocks;
    }
}

std::array<BlockRange, 2> VflContext::ListedAreas() const {
    return {m_layout->UpToNext(kLowData), BlockRange::From((*m_layout)[kHighData].start)};
}

u32 VflContext::ListedBelow(u32 block) const {
    u32 count = 0;
    for (BlockRange area : ListedAreas()) count += BadIn(BlockRange::Between(area.first, std::min(area.End(), block)));
    return count;
}

u32 VflContext::BadCount() const {
    return ListedBelow(kNoBlock) + m_bad_context_blocks + BadIn(m_layout->UpToNext(kVfsReserve));
}

bool VflContext::HasRoomForBadBlocks() const {
    const u32 listed = ListedBelow(kNoBlock);
    return listed <= kListPositions && listed == ListedBelow(kBitmapBlocks);
}

BlockRange VflContext::Reserve() const {
    const BlockRange extent = (*m_layout)[kVfsReserve].Blocks();
    return BlockRange::Between(extent.first, std::min(extent.End(), (*m_layout)[kHighData].start));
}

bool VflContext::ReserveSuffices() const {
    return ListedBelow((*m_layout)[kHighData].Blocks().End()) <= Reserve().count;
}

u32 VflContext::ReplacementOf(u32 bad_block) const {
    const u32 block = Reserve().first + ListedBelow(bad_block);
    return Reserve().Contains(block) && !IsBad(block) ? block : kNoBlock;
}

u32 VflContext::ChosenState() const {
    return static_cast<u32>(std::ranges::find(m_states, kGoodState) - m_states.begin());
}

// The state's number counts blocks; where that leads to a bad one, the pair that the state describes has a good one.
u32 VflContext::ContextBlock() const {
    const u32 state = ChosenState();
    if (state == kStates) return kNoBlock;

    const u32 start = (*m_layout)[kContext].start;
    if (!IsBad(start + state)) return start + state;
    const u32 pair = start + state * kBlocksPerState;
    return IsBad(pair) ? pair + 1 : pair;
}

// Little-endian, in a main area of 0x00:
//      0   32 bits       the bank
//      4   65 x 16 bits  the first ten blocks or pairs of partition 7, then 0xFFFF
//    136   32 bits       0xFFFFFFFF
//    140   32 bits       the context index, one behind the state chosen
//    144   16 bits       the bad blocks from partition 4 on
//    150   16 bits       the same in blocks or pairs, rounded up
//    152   the list and the bitmap
//   2008   4 bytes       the states
void VflContext::WriteContextPage(Bytes page) const {
    const u32 step = m_layout->Step();
    PageWriter writer(*m_scheme, page);
    writer.Fill(0, m_scheme->m_mainarea_sz_bytes).At(0).U32(m_bank);
    for (u32 entry = 0; entry < kFirstEntries; ++entry) writer.U16((*m_layout)[kHighData].start / step + entry);
    writer.Fill(0xFF, 2 * kUnusedEntries).U16(0).U32(0xFFFFFFFF).U32((ChosenState() + kStates - 1) % kStates);
    writer.U16(BadCount()).U16(0).U16(0).U16(DivideRoundingUp(BadCount(), step));
    WriteBadBlocks(writer);
    writer.At(kStatesOffset).Copy(m_states);
    MakeSpareData(page, PageType::Context);
}

//    152   800 x 16 bits  for each block of the VFS reserve: the block that it replaces, else 0xFFFF if bad, else 0
//   1752   256 bytes      a bit for each eight blocks, high bit first; clear if one of them is listed
void VflContext::WriteBadBlocks(PageWriter& page) const {
    const BlockRange reserve = OnDevice(m_layout->UpToNext(kVfsReserve));
    for (const BB_LIST_ENTRY& bad : m_bad_blocks->EntriesIn(reserve)) {
        page.At(kListOffset + 2 * (bad.block - reserve.first)).U16(0xFFFF);
    }

    const Bytes bitmap = page.Span(kBitmapOffset, kBitmapBytes);
    std::ranges::fill(bitmap, 0xFF);
    page.At(kListOffset);
    for (BlockRange area : ListedAreas()) {
        for (const BB_LIST_ENTRY& bad : m_bad_blocks->EntriesIn(OnDevice(area))) {
            const u32 block = bad.block - m_base;
            const u32 group = block / kBlocksPerGroup;
            page.U16(block);
            bitmap[group / 8] &= static_cast<u8>(~(0x80 >> group % 8));
        }
    }
}

void VflContext::WriteStatusPage(Bytes page) const {
    PageWriter(*m_scheme, page).Copy(m_states);
    MakeSpareData(page, PageType::Status);
}

//   FF 00 FF FF
//   12 or 20 bytes of metadata: 0xFF, but for 0x00 in the fifth of a context page
//   the code of each sector of the main area, and 0x00 after each
//   twice: the code of the metadata and those codes, filled up to a sector with 0xFF; and 0x00
void VflContext::MakeSpareData(Bytes page, PageType type) const {
    const SpareFormat& format = SpareFormatOf(*m_scheme);
    std::array<u8, kSectorBytes> protected_part;
    protected_part.fill(kErasedByte);
    if (type == PageType::Context) protected_part[kTypeOffset] = 0;

    PageWriter codes(*m_scheme, protected_part);
    codes.At(format.metadata_bytes);
    for (u32 sector = 0; sector < format.main_bytes / kSectorBytes; ++sector) {
        codes.Copy(PocketMoryBch(PageReader(*m_scheme, page).Sector(sector * kSectorBytes))).U8(0);
    }

    const EccCode<7> code = PocketMoryBch(protected_part);
    PageWriter spare(*m_scheme, page.subspan(format.main_bytes));
    spare.Copy({0xFF, 0x00, 0xFF, 0xFF}).Copy(codes.Span(0, codes.Offset()));
    spare.Copy(code).U8(0).Copy(code).U8(0);
}

}  // namespace nandgang
