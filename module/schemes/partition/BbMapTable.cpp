#include "schemes/partition/BbMapTable.h"

#include "ecc/bb_map_rs10_ecc.h"

namespace nandgang {
namespace {

// Within a sector's spare bytes.
constexpr u32 kVersionAt = 0;
constexpr u32 kSignatureAt = 2;
constexpr u32 kCodeAt = 6;

}  // namespace

void BbMapTable::Write(std::string_view signature, const BadBlockList& bad_blocks) const {
    for (u32 sector = 0; sector < SectorsPerPage(*m_scheme); ++sector) {
        m_table.WriteEntries(sector, bad_blocks);
        PageWriter spare(*m_scheme, m_table.Spare(sector));
        if (sector == 0) spare.At(kSignatureAt).Text(signature);
        if (sector == 1) spare.At(kVersionAt).U8(LinBbtTable::kVersion);
        spare.At(kCodeAt).Copy(BbMapRs10Ecc(m_table.Entries(sector)));
    }
}

NearestErasedSpare BbMapTable::FirstSpareNearestErased() {
    constexpr std::string_view kMain = LinBbtTable::kMainSignature;
    constexpr std::string_view kMirror = LinBbtTable::kMirrorSignature;
    static_assert(kMain.size() == kMirror.size());
    NearestErasedSpare spare;
    spare.fill(kErasedByte);
    for (std::size_t at = 0; at < kMain.size(); ++at) {
        spare[kSignatureAt + at] = static_cast<u8>(kMain[at] | kMirror[at]);
    }
    return spare;
}

bool BbMapTable::Read(u32 dut, Bytes bb_info) const {
    const PageReader header(*m_scheme, m_table.Spare(0));
    if (!header.HasText(kSignatureAt, LinBbtTable::kMainSignature) &&
        !header.HasText(kSignatureAt, LinBbtTable::kMirrorSignature)) {
        dbgprintf("BBMgr_MixedStyleMPF::BB_TableAnalyzeResult signature check error\n");
        return false;
    }
    for (u32 sector = 0; sector < SectorsPerPage(*m_scheme) && m_table.BlocksOf(sector).count != 0; ++sector) {
        const auto code = BbMapRs10Ecc(m_table.Entries(sector));
        if (!std::ranges::equal(code, m_table.Spare(sector).subspan(kCodeAt))) {
            dbgprintf("BBMgr_MixedStyleMPF::BB_TableAnalyzeResult ECC check error\n");
            return false;
        }
        const BlockRange blocks = m_table.BlocksOf(sector);
        for (u32 block = blocks.first; block < blocks.End(); ++block) {
            if (m_table.Entry(block) != LinBbtTable::kGood) bb_info[block] |= DutBit(dut);
        }
    }
    return true;
}

}  // namespace nandgang
