// The control (PCB), map (BMS) and partition sectors of the GBBM2 and XSR formats, each finished with its spare
// bytes and in the byte order in which it is programmed.
#pragma once

#include "bbm/pages.h"
#include "schemes/replacement/Gbbm2Format.h"

namespace nandgang {

// All 0xFF at first.
struct Gbbm2Sector {
    Gbbm2Sector() { bytes.fill(kErasedByte); }

    std::span<u8, kSectorBytes> Main() { return std::span(bytes).first<kSectorBytes>(); }
    std::span<u8, kSectorSpareBytes> Spare() { return std::span(bytes).last<kSectorSpareBytes>(); }
    ConstBytes Main() const { return std::span(bytes).first<kSectorBytes>(); }
    ConstBytes Spare() const { return std::span(bytes).last<kSectorSpareBytes>(); }

    std::array<u8, kSectorWithSpareBytes> bytes;
};

// What SpareForm::Gbbm2Spare says about a sector; the other forms treat all sectors alike.
struct SpareLabel {
    static constexpr SpareLabel Unwritten() { return {false, std::nullopt}; }
    static constexpr SpareLabel NoAddress() { return {true, std::nullopt}; }
    static constexpr SpareLabel Address(u32 page) { return {true, page}; }

    bool written;
    std::optional<u32> page_address;
};

// One partition; on the flash its start and length are in blocks.
struct PartInfoEntry {
    u32 ID = 0;
    u32 Attribute = 0;
    u32 Start = 0;
    u32 Length = 0;
};

// As many as fill a sector.
inline constexpr u32 kMaxPartInfoEntries = 31;

inline constexpr std::string_view kUpcbSignature = "ULOCKPCH";
inline constexpr std::string_view kLpcbSignature = "LOCKPCHD";

class Gbbm2SectorWriter {
public:
    Gbbm2SectorWriter(const BadBlockMgr& scheme, const Gbbm2Format& format) : m_scheme(&scheme), m_format(&format) {}

    Gbbm2Sector PcbPage(std::string_view signature, u32 nAltPCB, SpareLabel label, u16 nAge = 1) const;
    Gbbm2Sector BmsPage(std::span<const BB_LIST_ENTRY> entries, u32 rba_start, SpareLabel label, u16 nAge = 1) const;
    Gbbm2Sector XsrPartiPage(std::span<const PartInfoEntry> entries, SpareLabel label = SpareLabel::Unwritten()) const;

    // What follows a map on a large page: its header alone, with the map's spare bytes, code and all.
    static Gbbm2Sector HeaderOf(const Gbbm2Sector& map);

    // Gives a sector whose main bytes are written its spare bytes and its byte order.
    void Finish(Gbbm2Sector& sector, SpareLabel label) const;

    Exchanged ExchangedPart() const;

    // A control sector on a block's first pages in the order in which it is programmed, with spare bytes as near to
    // erased as its data and its page address on this device can bring them: every code is left erased, and every
    // bit of the address that no block's first page has is 0.
    Gbbm2Sector ControlSectorNearestErased() const;

private:
    enum class Codes { Computed, LeftErased };

    PageWriter Fields(Gbbm2Sector& sector) const { return {*m_scheme, sector.Main(), m_format->order}; }
    void SetSpareAreaValues(Gbbm2Sector& sector, SpareLabel label, Codes codes = Codes::Computed) const;
    void ExchangePairs(Gbbm2Sector& sector) const;

    const BadBlockMgr* m_scheme;
    const Gbbm2Format* m_format;
};

}  // namespace nandgang
