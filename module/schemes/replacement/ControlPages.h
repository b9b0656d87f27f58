// The sectors of every control block of every device, and the pages that are composed of them on request.
#pragma once

#include "schemes/replacement/Gbbm2SectorWriter.h"

namespace nandgang {

// What one control block holds. A sector that is not given stays blank.
struct ControlSectors {
    Gbbm2Sector pcb{};
    Gbbm2Sector info{};
    Gbbm2Sector map{};
    Gbbm2Sector map_sequel{};  // only large pages have room for it
};

class ControlPages {
public:
    // For at most 32 control blocks a device.
    ControlPages(BadBlockMgr& scheme, const Gbbm2Format& format, u32 blocks);

    // Error 552 for a device whose pages the format does not know. A format that only lacks a composition for
    // 2048-word pages passes, since such a device can still be erased and read; RequireComposition refuses it.
    void RequireKnownGeometry() const;
    // Records that a program or verify is refused with error 553 where the algorithm would read the control sectors
    // of a block's first pages as marked, as it would then end the job at the first of them.
    void RecordMarkRefusalForWriting() const;
    bool HasComposition() const;
    void RequireComposition() const;

    const Composition& Layout() const { return m_form->composition; }
    bool HasLargePages() const { return Layout().sectors_per_page == kFourSectors.sectors_per_page; }

    // Blanks all of the device's control blocks: where building them starts.
    void Clear(u32 dut);
    ControlSectors& Sectors(u32 dut, u32 block);

    // Gives the block a map that is followed, on large pages, by its bare header.
    void SetMap(u32 dut, u32 block, const Gbbm2Sector& map);

    ServedPage Serve(u32 block, u32 page);

    // A large page 0 that keeps its second half, main and spare, from `image_page`.
    ServedPage ServeOver(u32 block, ConstBytes image_page);

private:
    // The spare area of a control block's page 0, where the mark is read, as near to erased as any data can bring it.
    NearestErasedSpare PageZeroSpareNearestErased() const;
    void Compose(const ControlSectors& sectors, u32 page, Bytes to) const;
    void Place(const Gbbm2Sector& sector, u32 first_slot, u32 copies, Bytes to) const;

    BadBlockMgr* m_scheme;
    const Gbbm2Format* m_format;
    const PageForm* m_form;
    u32 m_blocks;
    u32 m_written_blocks = 0;  // a bit for each block that has been given sectors
    HostArray<ControlSectors> m_sectors;
    DutPages m_work;
};

}  // namespace nandgang
