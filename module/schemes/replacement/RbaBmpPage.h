// The block-map page of the RBA family: a header, then each bad block with its replacement, then 0xFF.
//
//   form            bytes 0-1   bytes 2-3     4 + 4k        6 + 4k            16-bit numbers
//   BigEndian       FD FE       entries       bad block k   its replacement   high byte first
//   LittleEndian    FE FD       1             bad block k   its replacement   low byte first
//   Counted         FE FD       entries + 1   bad block k   its replacement   low byte first
//
// Each target has its own place for the check code.
#pragma once

#include "bbm/pages.h"
#include "ecc/hamming_3b512.h"

namespace nandgang {

enum class RbaBmpPage { BigEndian, LittleEndian, Counted };

// How many entries a map of that many bytes holds.
constexpr u32 RbaBmpEntriesFitting(u32 bytes) {
    return (bytes - 4) / 4;
}

// Leaves the rest of the page as it is.
void WriteRbaBmpPage(const BadBlockMgr& scheme, Bytes page, RbaBmpPage form, std::span<const BB_LIST_ENTRY> entries);

// Stores a check code from `distance` bytes before the end of the spare area on.
void StoreCodeBeforeEnd(const BadBlockMgr& scheme, Bytes page, u32 distance, ConstBytes code);

}  // namespace nandgang
