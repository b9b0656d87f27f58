// The spare area as the Monahans NAND controller checks it: from spare byte 40 on, six bytes for each sector.
#pragma once

#include "ecc/hamming_6b512w.h"
#include "schemes/RelocTablePage.h"

namespace nandgang {

inline void RequireRoomForMonahansEcc(const BadBlockMgr& scheme) {
    const SectorCodePlaces codes = RelocPageCodes(scheme);
    scheme.RequireGeometry(scheme.m_mainarea_sz_bytes % kSectorBytes == 0 &&
                               scheme.m_spare_sz_bytes >= codes.first_in_spare + codes.sectors * codes.stride,
                           "a spare area of 40 bytes and 6 more for each 512 bytes of the page");
}

// A controller on a bus of two-byte words stores the codes, like the data, with the bytes of each word exchanged.
inline void WriteMonahansEcc(const BadBlockMgr& scheme, Bytes page, u32 word_size) {
    WriteSectorCodes(scheme, page, RelocPageCodes(scheme), [word_size](EccSector sector) {
        auto code = ECC_Monahans_6BYTE(sector, word_size);
        ReverseGroups(code, word_size);
        return code;
    });
}

}  // namespace nandgang
