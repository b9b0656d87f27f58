// The ways in which the GBBM2 and XSR targets differ over their control data. That data is made of 512-byte sectors
// with 16 spare bytes each (Gbbm2SectorWriter.h), which are then laid into the pages of a block (ControlPages.h).
#pragma once

#include "bbm/BadBlockMgr.h"

namespace nandgang {

// A sector's 16 spare bytes; those not named are 0xFF, and a code covers the sector before any exchange
// unless it is a late one.
//
//   Gbbm2Spare        0-2 page address, 3 FE, 6-8 plain EccGen3, 9-10 00; without an address all is 3 bytes earlier
//   Gbbm2SpareDW      3 FE, 8-10 complemented EccGen3
//   Mark              5 FE
//   EarlyMark         4 FE
//   MarkAndCode       5 FE, 8-10 GetECC
//   MarkCodeAndZero   5 FE, 8-10 GetECC, 11 00
//   MarkAndLateCode   5 FE; then, after the exchange, 8-10 complemented EccGen3 of the exchanged sector
//   MarkAndXsrCode    5 FE, 8-10 GetSAMECC
enum class SpareForm : u8 {
    Erased,
    Gbbm2Spare,
    Gbbm2SpareDW,
    Mark,
    EarlyMark,
    MarkAndCode,
    MarkCodeAndZero,
    MarkAndLateCode,
    MarkAndXsrCode,
};

// Where a control block's sectors go: the control sector (PCB) from page 0, then the information sector, then the map.
struct Composition {
    u32 sectors_per_page;
    u32 first_info_page;
    u32 first_map_page;
    u32 end_page;  // the pages from here on are blank

    constexpr Composition EndingAt(u32 page) const { return {sectors_per_page, first_info_page, first_map_page, page}; }
};

//                    page 0                   page 1                   pages 2-3   pages 4 on
//   kPageRuns        PCB                      PCB                      info        map
//   kDoubledSector   PCB PCB                  info info                map map
//   kFourSectors     PCB PCB info info        map map sequel sequel
inline constexpr Composition kPageRuns{1, 2, 4, std::numeric_limits<u32>::max()};
inline constexpr Composition kDoubledSector{2, 1, 2, 4};
inline constexpr Composition kFourSectors{4, 0, 1, 2};

struct PageForm {
    SpareForm spare;
    Composition composition;
    bool shared_tail = false;  // the blank pages behind the map are shared ones, which the algorithm may skip
};

// The part of a finished sector whose byte pairs are exchanged on a 16-bit device.
enum class Exchanged : u8 { Nothing, Main, Spare, Whole };

struct Gbbm2Format {
    PageForm small_8bit{SpareForm::Gbbm2Spare, kPageRuns};  // pages of 512 words
    PageForm small_16bit{SpareForm::Gbbm2Spare, kPageRuns};
    PageForm large{SpareForm::Mark, kFourSectors};  // pages of 1024 or 2048 words
    bool serves_2048_words = true;
    bool sequel_continues_map = false;  // it is a map sector in its own right, not just a copy of the header

    ByteOrder order = ByteOrder::Little;
    Exchanged with_option_clear = Exchanged::Whole;  // by the host's byte-order option
    Exchanged with_option_set = Exchanged::Nothing;
    bool reverses_dwords = false;  // last of all, and on either bus

    const PageForm& FormOn(const BadBlockMgr& device) const {
        if (device.m_page_size != kSmallPageWords) return large;
        return device.m_dev_word_size == 1 ? small_8bit : small_16bit;
    }
};

}  // namespace nandgang
