#include "schemes/replacement/Gbbm2SectorWriter.h"

#include <bit>

#include "ecc/hamming_3b512.h"
#include "ecc/xsr_ecc.h"

namespace nandgang {
namespace {

constexpr u16 kBmsMagic = 0xFCFE;
constexpr u32 kBmsHeaderBytes = 4;
constexpr u32 kXsrPartiVersion = 0x00011000;

// The mark that says a sector is written, and where it and the code stand in most spare forms.
constexpr u8 kWritten = 0xFE;
constexpr u32 kMarkAt = 5;
constexpr u32 kCodeAt = 8;

// Every bit 1: no code has a bit set that this lacks.
constexpr EccCode<3> kErasedCode{kErasedByte, kErasedByte, kErasedByte};

void WriteGbbm2Spare(PageWriter& spare, const EccCode<3>& code, SpareLabel label) {
    if (!label.written) return;
    if (label.page_address) spare.U16(*label.page_address).U8(*label.page_address >> 16);
    spare.U8(kWritten).Skip(2).Copy(code).U16(0);
}

// Every bit that is 1 in the address of the first page of some block of the device, and no other.
u32 FirstPageAddressBits(const BadBlockMgr& scheme) {
    const u64 pages = scheme.m_pages_per_block;
    if (pages == 0 || scheme.m_dev_blocks == 0) return 0;
    const u64 last = (scheme.m_dev_blocks - 1) * pages;
    // All that the bits can come to: from the lowest bit of a block's pages to the highest of the last address.
    const u64 reach = (std::bit_ceil(last + 1) - 1) & ~((pages & (0 - pages)) - 1);
    u64 bits = 0;
    for (u64 first_page = last; bits != reach; first_page -= pages) {
        bits |= first_page;
        if (first_page == 0) break;
    }
    return static_cast<u32>(bits);
}

}  // namespace

//   0-7     signature
//   8-9     nAge
//   10-11   nAltPCB, the other block of the pair
//   12-19   zero
Gbbm2Sector Gbbm2SectorWriter::PcbPage(std::string_view signature, u32 nAltPCB, SpareLabel label, u16 nAge) const {
    Gbbm2Sector sector;
    Fields(sector).Text(signature).U16(nAge).U16(nAltPCB).Fill(0, 8);
    Finish(sector, label);
    return sector;
}

//   0-1      0xFCFE
//   2-3      nAge
//   4 + 4k   bad block k
//   6 + 4k   its replacement, counted from the start of the reserve
Gbbm2Sector Gbbm2SectorWriter::BmsPage(std::span<const BB_LIST_ENTRY> entries, u32 rba_start, SpareLabel label,
                                       u16 nAge) const {
    Gbbm2Sector sector;
    PageWriter fields = Fields(sector);
    fields.U16(kBmsMagic).U16(nAge);
    for (const BB_LIST_ENTRY& entry : entries) fields.U16(entry.block).U16(entry.replacement - rba_start);
    Finish(sector, label);
    return sector;
}

//   0-7        "XSRPARTI"
//   8-11       0x00011000
//   12-15      the number of entries
//   16 + 16k   ID, attribute, start and length of partition k, 32 bits each
Gbbm2Sector Gbbm2SectorWriter::XsrPartiPage(std::span<const PartInfoEntry> entries, SpareLabel label) const {
    Gbbm2Sector sector;
    PageWriter fields = Fields(sector);
    fields.Text("XSRPARTI").U32(kXsrPartiVersion).U32(static_cast<u32>(entries.size()));
    for (const PartInfoEntry& entry : entries) {
        fields.U32(entry.ID).U32(entry.Attribute).U32(entry.Start).U32(entry.Length);
    }
    Finish(sector, label);
    return sector;
}

Gbbm2Sector Gbbm2SectorWriter::HeaderOf(const Gbbm2Sector& map) {
    Gbbm2Sector header = map;
    std::ranges::fill(header.Main().subspan(kBmsHeaderBytes), kErasedByte);
    return header;
}

void Gbbm2SectorWriter::Finish(Gbbm2Sector& sector, SpareLabel label) const {
    SetSpareAreaValues(sector, label);
    ExchangePairs(sector);
    if (m_format->FormOn(*m_scheme).spare == SpareForm::MarkAndLateCode) {
        PageWriter(*m_scheme, sector.Spare()).At(kCodeAt).Copy(EccGen3(sector.Main(), true));
    }
    if (m_format->reverses_dwords) ReverseGroups(sector.bytes, 4);
}

Gbbm2Sector Gbbm2SectorWriter::ControlSectorNearestErased() const {
    // The sectors of a block's first two pages, where the mark is read, carry the address of the block's first page.
    // (The map sectors of later pages carry other addresses, or none: the image check judges those.)
    Gbbm2Sector sector;
    const SpareLabel any_first_page = SpareLabel::Address(FirstPageAddressBits(*m_scheme));
    SetSpareAreaValues(sector, any_first_page, Codes::LeftErased);
    ExchangePairs(sector);
    if (m_format->reverses_dwords) ReverseGroups(sector.bytes, 4);
    return sector;
}

void Gbbm2SectorWriter::SetSpareAreaValues(Gbbm2Sector& sector, SpareLabel label, Codes codes) const {
    const EccSector data = sector.Main();
    const auto code = [codes](const EccCode<3>& of_data) { return codes == Codes::LeftErased ? kErasedCode : of_data; };
    PageWriter spare(*m_scheme, sector.Spare());
    switch (m_format->FormOn(*m_scheme).spare) {
        case SpareForm::Erased: break;
        case SpareForm::Gbbm2Spare: WriteGbbm2Spare(spare, code(EccGen3(data, false)), label); break;
        case SpareForm::Gbbm2SpareDW: spare.At(3).U8(kWritten).At(kCodeAt).Copy(code(EccGen3(data, true))); break;
        case SpareForm::Mark:
        case SpareForm::MarkAndLateCode: spare.At(kMarkAt).U8(kWritten); break;
        case SpareForm::EarlyMark: spare.At(kMarkAt - 1).U8(kWritten); break;
        case SpareForm::MarkAndCode: spare.At(kMarkAt).U8(kWritten).At(kCodeAt).Copy(code(GetECC(data))); break;
        case SpareForm::MarkCodeAndZero:
            spare.At(kMarkAt).U8(kWritten).At(kCodeAt).Copy(code(GetECC(data))).U8(0);
            break;
        case SpareForm::MarkAndXsrCode:
            spare.At(kMarkAt).U8(kWritten).At(kCodeAt).Copy(code(GetSAMECC(data, m_scheme->m_dev_word_size)));
            break;
    }
}

Exchanged Gbbm2SectorWriter::ExchangedPart() const {
    if (m_scheme->m_dev_word_size != 2) return Exchanged::Nothing;
    return m_scheme->Host().OptionGet(kByteSwapOption) ? m_format->with_option_set : m_format->with_option_clear;
}

void Gbbm2SectorWriter::ExchangePairs(Gbbm2Sector& sector) const {
    switch (ExchangedPart()) {
        case Exchanged::Nothing: break;
        case Exchanged::Main:
            ReverseGroups(sector.Main(), 2);
            dbgprintf("Number of table is %u\n", m_scheme->m_mainarea_sz_bytes);
            break;
        case Exchanged::Spare: ReverseGroups(sector.Spare(), 2); break;
        case Exchanged::Whole: ReverseGroups(sector.bytes, 2); break;
    }
}

}  // namespace nandgang
