/*
 * Keeps the sectors of each control block in memory, one set per device, and builds pages from
 * them only when one is requested. A scheme clears a device's sets and fills them through Sectors
 * or SetMap; Serve then turns a block and page number into a page for each device. Asking for a
 * set marks the block as written, and that mark decides whether Serve composes pages or hands out
 * blank ones.
 */
#include "schemes/replacement/ControlPages.h"

namespace nandgang {

ControlPages::ControlPages(BadBlockMgr& scheme, const Gbbm2Format& format, u32 blocks)
    : m_scheme(&scheme),
      m_format(&format),
      m_form(&format.FormOn(scheme)),
      m_blocks(blocks),
      m_sectors(scheme.Host(), u64{blocks} * kDutCount),
      m_work(scheme) {}

bool ControlPages::HasComposition() const {
    return m_scheme->m_page_size != 256 && (m_scheme->m_page_size != 2048 || m_format->serves_2048_words);
}

void ControlPages::RequireComposition() const {
    if (!HasComposition()) m_scheme->RaiseError(ERR_DATA, "Under development.");
}

void ControlPages::RequireKnownGeometry() const {
    const u32 words = m_scheme->m_page_size;
    if (words == 2048 && !HasComposition()) return;
    RequireComposition();

    const u32 sectors = Layout().sectors_per_page;
    const bool known_size = words == 512 || words == 1024 || words == 2048;
    // Four sectors need exactly 4 * 512 = 2048 main bytes and at least 64 spare bytes, since Place
    // puts the spare parts right behind the main area; the main size of a one-sector page is not
    // checked.
    const bool main_fits = sectors == 1 || m_scheme->m_mainarea_sz_bytes == sectors * kSectorBytes;
    if (!known_size || !main_fits || m_scheme->m_spare_sz_bytes < sectors * kSectorSpareBytes) {
        dbgprintf("m_page_size = %u\n", words);
        m_scheme->RaiseError(ERR_DATA, "Not defined spare area.");
    }
    m_scheme->RequireGeometry(m_scheme->m_pages_per_block > Layout().first_map_page, "more pages per block");
}

void ControlPages::RecordMarkRefusalForWriting() const {
    m_scheme->RecordMarkRefusalForWriting(16, PageZeroSpareNearestErased());
}

// As Place lays it out: a copy of the sector's spare bytes for each sector of the page.
NearestErasedSpare ControlPages::PageZeroSpareNearestErased() const {
    const Gbbm2Sector sector = Gbbm2SectorWriter(*m_scheme, *m_format).ControlSectorNearestErased();
    NearestErasedSpare spare;
    spare.fill(kErasedByte);
    const u32 copies = std::min<u32>(Layout().sectors_per_page, spare.size() / kSectorSpareBytes);
    for (u32 slot = 0; slot < copies; ++slot) {
        std::ranges::copy(sector.Spare(), spare.begin() + slot * kSectorSpareBytes);
    }
    return spare;
}

void ControlPages::Clear(u32 dut) {
    // The block's written mark stays set, as the devices share it: a block that is cleared and not
    // refilled is still composed, from blank sectors.
    std::fill_n(&m_sectors[dut * m_blocks], m_blocks, ControlSectors{});
}

ControlSectors& ControlPages::Sectors(u32 dut, u32 block) {
    if (block >= m_blocks)
        m_scheme->RaiseError(ERR_ADDRESS, "Control block %u is beyond the %u control blocks", block, m_blocks);
    // One bit stands for the block on every device, so filling it for one device makes Serve
    // compose it for all; a 32-bit mask is also why 32 blocks are the limit.
    m_written_blocks |= 1U << block;
    return m_sectors[dut * m_blocks + block];
}

void ControlPages::SetMap(u32 dut, u32 block, const Gbbm2Sector& map) {
    ControlSectors& sectors = Sectors(dut, block);
    sectors.map = map;
    sectors.map_sequel = Gbbm2SectorWriter::HeaderOf(map);
}

ServedPage ControlPages::Serve(u32 block, u32 page) {
    RequireComposition();
    const ConstBytes blank = m_scheme->BlankPage();
    if ((m_written_blocks >> block & 1) == 0) return ServedPage::PerSocket(blank);
    // Compose knows no upper end and would repeat the map on later pages, so the pages behind it
    // are answered here.
    if (page >= Layout().end_page)
        return m_form->shared_tail ? ServedPage::Shared(blank) : ServedPage::PerSocket(blank);

    for (u32 dut : kDuts) Compose(Sectors(dut, block), page, m_work.Fresh(dut));
    return m_work.Serve();
}

ServedPage ControlPages::ServeOver(u32 block, ConstBytes image_page) {
    RequireComposition();
    return m_work.ServeOverlaid(image_page, [&](u32 dut, Bytes copy) { Place(Sectors(dut, block).pcb, 0, 2, copy); });
}

void ControlPages::Compose(const ControlSectors& sectors, u32 page, Bytes to) const {
    const bool is_map = page >= Layout().first_map_page;
    if (HasLargePages()) {
        Place(is_map ? sectors.map : sectors.pcb, 0, 2, to);
        Place(is_map ? sectors.map_sequel : sectors.info, 2, 2, to);
        return;
    }
    const Gbbm2Sector& before_map = page < Layout().first_info_page ? sectors.pcb : sectors.info;
    Place(is_map ? sectors.map : before_map, 0, Layout().sectors_per_page, to);
}

void ControlPages::Place(const Gbbm2Sector& sector, u32 first_slot, u32 copies, Bytes to) const {
    PageWriter page(*m_scheme, to);
    for (u32 slot = first_slot; slot < first_slot + copies; ++slot) {
        page.At(slot * kSectorBytes).Copy(sector.Main());
        // Main parts and spare parts are each packed together: with 2048 main bytes, slot 3 goes
        // to offset 1536 and to 2048 + 3 * 16 = 2096.
        page.At(m_scheme->m_mainarea_sz_bytes + slot * kSectorSpareBytes).Copy(sector.Spare());
    }
}

}  // namespace nandgang
