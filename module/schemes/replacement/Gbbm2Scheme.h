// What the GBBM2 and GBBM 2.2 schemes share. Each device gets two control blocks with content: the UPCB, with the map
// of the unlocked area, and the LPCB, with that of the locked area. A scheme says which blocks those are, in which
// format they are written, and what else they hold.
#pragma once

#include "schemes/replacement/ControlPages.h"
#include "schemes/replacement/LockedAreaScheme.h"

namespace nandgang {

// The generated blocks of GBBM2.
enum Gbbm2Block : u32 { kFirstUpcbBlock, kSecondUpcbBlock, kLpcbBlock };
inline constexpr std::array kGbbm2Places{kBottom1st, kBottom2nd, kTop1st};

class Gbbm2Scheme : public LockedAreaScheme {
public:
    void Initialize() override;
    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override;

protected:
    Gbbm2Scheme(const SchemeArgs& args, const Gbbm2Format& format, std::span<const ControlPlace> places);

    // Initialize's steps that schemes vary: further settings of the layout, those that only fill sectors, and the
    // host's selections.
    virtual void ReadOwnSettings() {}
    virtual void ReadSectorSettings() {}
    virtual void SelectBlocks() { SelectGeneratedBlocks(); }

    // Allocates the device's reserve and, if its maps fit, has its sectors built.
    void PrepareDevice(u32 dut) override;
    virtual u32 MostMapEntries() const { return kMapEntriesPerSector; }

    // Puts the device's sectors into m_pages, which are blank.
    virtual void PCBBufferGenerate(u32 dut) = 0;

    ServedPage GeneratedPageGet(u32 index, u32 page, ImagePageInfo& info) override;

    // Give generated block `index` its control sector, which names the block `nAltPCB`, and its area's map.
    void WriteUpcb(u32 dut, u32 index, u32 nAltPCB);
    void WriteLpcb(u32 dut, u32 index, u32 nAltPCB, u16 map_age = 1);
    void WriteLockedMap(u32 dut, u32 index, u16 age);

    // The addresses follow the settings, wherever bad blocks have moved the control blocks.
    SpareLabel UpcbLabel() const { return SpareLabel::Address(m_usRBAStartNo * m_pages_per_block); }
    SpareLabel UnlockedMapLabel() const { return SpareLabel::Address(m_usRBAStartNo * m_pages_per_block + 2); }
    SpareLabel LpcbLabel() const { return SpareLabel::Address((m_dev_blocks - 1) * m_pages_per_block); }

    const Gbbm2SectorWriter m_writer;
    ControlPages m_pages;

private:
    bool IsAnyGeneratedBlockSelected() const;
    void WriteMap(u32 dut, u32 index, BlockRange area, SpareLabel label, u16 age);

    const bool m_sequel_continues_map;
};

}  // namespace nandgang
