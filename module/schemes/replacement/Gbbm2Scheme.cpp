#include "schemes/replacement/Gbbm2Scheme.h"

#include "schemes/reports.h"

namespace nandgang {

Gbbm2Scheme::Gbbm2Scheme(const SchemeArgs& args, const Gbbm2Format& format, std::span<const ControlPlace> places)
    : LockedAreaScheme(args, places),
      m_writer(*this, format),
      m_pages(*this, format, static_cast<u32>(places.size())),
      m_sequel_continues_map(format.sequel_continues_map) {}

void Gbbm2Scheme::Initialize() {
    m_UnlockedAreaStartBlk = SFValueGetPrivate(m_unlocked_start_str);
    InitializeAreas();
    ReadOwnSettings();
    PostUnlockedArea();
    ReadSectorSettings();
    CheckLayoutAndCountBlocks();
    m_pages.RequireKnownGeometry();
    m_pages.RecordMarkRefusalForWriting();
    SelectBlocks();
}

void Gbbm2Scheme::PrepareDevice(u32 dut) {
    CalculateReplacementBlks(dut);
    m_pages.Clear(dut);
    if (CheckMapRoom(*this, dut, MostMapEntries())) PCBBufferGenerate(dut);
}

void Gbbm2Scheme::WriteUpcb(u32 dut, u32 index, u32 nAltPCB) {
    m_pages.Sectors(dut, index).pcb = m_writer.PcbPage(kUpcbSignature, nAltPCB, UpcbLabel());
    WriteMap(dut, index, Areas().unlocked, UnlockedMapLabel(), 1);
}

void Gbbm2Scheme::WriteLpcb(u32 dut, u32 index, u32 nAltPCB, u16 map_age) {
    m_pages.Sectors(dut, index).pcb = m_writer.PcbPage(kLpcbSignature, nAltPCB, LpcbLabel());
    WriteLockedMap(dut, index, map_age);
}

void Gbbm2Scheme::WriteLockedMap(u32 dut, u32 index, u16 age) {
    WriteMap(dut, index, Areas().locked, SpareLabel::NoAddress(), age);
}

void Gbbm2Scheme::WriteMap(u32 dut, u32 index, BlockRange area, SpareLabel label, u16 age) {
    const auto entries = BadBlocks(dut).EntriesIn(area);
    if (!m_sequel_continues_map) {
        m_pages.SetMap(dut, index, m_writer.BmsPage(entries, m_usRBAStartNo, label, age));
        return;
    }
    const std::size_t in_first = std::min<std::size_t>(entries.size(), kMapEntriesPerSector);
    ControlSectors& sectors = m_pages.Sectors(dut, index);
    sectors.map = m_writer.BmsPage(entries.first(in_first), m_usRBAStartNo, label, age);
    sectors.map_sequel = m_writer.BmsPage(entries.subspan(in_first), m_usRBAStartNo, label, age);
}

bool Gbbm2Scheme::IsAnyGeneratedBlockSelected() const {
    for (u32 block = GeneratedBlocks().first; block < GeneratedBlocks().End(); ++block) {
        if (IsSelected(block)) return true;
    }
    return false;
}

ServedPage Gbbm2Scheme::PageDataGet(u32 blk, u32 page, ImagePageInfo& info) {
    // An image must not be programmed when the control blocks that the job asks for cannot follow.
    if (!m_pages.HasComposition() && CurrentOperation() == HOST_OP_PROGRAM && IsAnyGeneratedBlockSelected()) {
        m_pages.RequireComposition();
    }
    return LockedAreaScheme::PageDataGet(blk, page, info);
}

ServedPage Gbbm2Scheme::GeneratedPageGet(u32 index, u32 page, ImagePageInfo& /*info*/) {
    return m_pages.Serve(index, page);
}

}  // namespace nandgang
