#include "schemes/xsr/SmdImageScheme.h"

#include "schemes/reports.h"

namespace nandgang {
namespace {

constexpr Gbbm2Format kFormat{
    .small_16bit = {.spare = SpareForm::Mark, .composition = kDoubledSector, .shared_tail = true},
    .large = {SpareForm::MarkAndLateCode, kFourSectors},
    .sequel_continues_map = true,
};

constexpr u32 kEpiaTextBytes = 252;
constexpr u32 kHostTextBytes = 257;
constexpr u32 kEpiaPageWords = 2048;

}  // namespace

SmdImageScheme::SmdImageScheme(const SchemeArgs& args) : Gbbm22Scheme(args, kFormat) {}

//   0-3       "EPIAID"
//   4-7       "EPIASize"
//   8-259     "EPIAInf1", cut to fit or filled up with zeros
//   260-511   "EPIAInf2", likewise
void SmdImageScheme::ReadSectorSettings() {
    PageWriter fields(*this, m_epia.Main());
    fields.U32(SFValueGetPrivate("EPIAID"));
    fields.U32(SFValueGetPrivate("EPIASize"));
    CopyText("EPIAInf1", fields);
    CopyText("EPIAInf2", fields);
}

// The host either fills the buffer that it is offered or answers with one of its own. An absent text is empty.
void SmdImageScheme::CopyText(const char* setting, PageWriter& to) const {
    std::array<char, kHostTextBytes> offered{};
    const char* text = offered.data();
    Host().SFStringGet(setting, &text);

    u32 length = 0;
    while (length < kEpiaTextBytes && text[length] != '\0') ++length;
    to.Text({text, length}).Fill(0, kEpiaTextBytes - length);
}

// Small pages have no place for a map's second sector.
bool SmdImageScheme::HasRoomForEachMap(u32 dut) const {
    const u32 longer = std::max(BadBlocks(dut).CountIn(Areas().locked), BadBlocks(dut).CountIn(Areas().unlocked));
    return m_pages.HasLargePages() || longer <= kMapEntriesPerSector;
}

void SmdImageScheme::PCBBufferGenerate(u32 dut) {
    if (!HasRoomForEachMap(dut)) {
        FailForMapRoom(*this, dut);
        return;
    }
    WriteUpcb(dut, kFirstUpcb, BlockOf(dut, kSecondUpcb));
    WriteLpcb(dut, kFirstLpcb, BlockOf(dut, kSecondLpcb));
    m_pages.Sectors(dut, kFirstLpcb).info = m_writer.XsrPartiPage(m_partitions.Entries());

    if (m_page_size != kEpiaPageWords) return;
    WriteUpcb(dut, kSecondUpcb, BlockOf(dut, kFirstUpcb));
    for (u32 index : {kFirstUpcb, kSecondUpcb}) m_pages.Sectors(dut, index).info = EpiaPage();
}

Gbbm2Sector SmdImageScheme::EpiaPage() const {
    Gbbm2Sector sector = m_epia;
    m_writer.Finish(sector, SpareLabel::NoAddress());
    return sector;
}

ServedPage SmdImageScheme::GeneratedPageGet(u32 index, u32 page, ImagePageInfo& info) {
    const ServedPage served = Gbbm22Scheme::GeneratedPageGet(index, page, info);
    return index < kFirstUpcb ? ServedPage::Shared(BlankPage()) : served;
}

}  // namespace nandgang
