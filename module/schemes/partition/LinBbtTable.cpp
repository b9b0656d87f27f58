#include "schemes/partition/LinBbtTable.h"

namespace nandgang {

BlockRange LinBbtTable::BlocksOf(u32 sector) const {
    const u32 first = m_first_block + sector * kBlocksPerSector;
    return BlockRange::Between(first, std::min(first + kBlocksPerSector, m_scheme->m_dev_blocks));
}

u32 LinBbtTable::OffsetOf(u32 block) const {
    const u32 entry = block - m_first_block;
    return entry / kBlocksPerSector * kSectorWithSpareBytes + entry % kBlocksPerSector / kEntriesPerByte;
}

u8 LinBbtTable::Entry(u32 block) const {
    return PageReader(*m_scheme, m_page).TwoBits(OffsetOf(block), block % kEntriesPerByte);
}

void LinBbtTable::WriteEntries(u32 sector, const BadBlockList& bad_blocks) const {
    std::ranges::fill(Entries(sector), kErasedByte);
    const BlockRange blocks = BlocksOf(sector);
    PageWriter entries(*m_scheme, Entries(sector));
    for (const BB_LIST_ENTRY& bad : bad_blocks.EntriesIn(blocks)) entries.TwoBits(bad.block - blocks.first, kBad);
}

void LinBbtTable::WriteHeader(std::string_view signature) const {
    PageWriter(*m_scheme, Spare(0)).Text(signature).U8(kVersion);
}

bool LinBbtTable::HasHeader(std::string_view signature) const {
    const PageReader header(*m_scheme, Spare(0));
    const u32 version_at = static_cast<u32>(signature.size());
    return header.HasText(0, signature) && header.U8(version_at) == kVersion &&
           header.U8(version_at + 1) == kErasedByte;
}

LinBbtTable::Code LinBbtTable::ComputeCode(u32 sector) const {
    return GfRs9Ecc(Sector(sector).first<kGfRs9DataBytes>());
}

void LinBbtTable::StoreCode(u32 sector, const Code& code) const {
    PageWriter(*m_scheme, Sector(sector)).At(kGfRs9DataBytes).Copy(code);
}

LinBbtTable::Code LinBbtTable::WriteCode(u32 sector) const {
    const Code code = ComputeCode(sector);
    StoreCode(sector, code);
    return code;
}

}  // namespace nandgang
