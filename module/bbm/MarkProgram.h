// Builds the program by which the scan recognises a target's own kind of bad-block mark:
//     m_special_bbmark = MarkProgram(*this, 7).Test(4, SBBM_AND_LOW).Test(5, SBBM_AND_LOW).Take();
#pragma once

#include "bbm/BadBlockMgr.h"

namespace nandgang {

// Where the spare area of a small page has its second mark.
inline constexpr u32 kSmallPageMarkWord = 5;

class MarkProgram {
public:
    // `length` codes: reads that are skipped, then the end code.
    MarkProgram(const BadBlockMgr& scheme, u32 length);

    // Has the read at `position` tested; error 553 unless it lies before the end code.
    MarkProgram& Test(u32 position, u16 code);

    HostArray<u16> Take() { return std::move(m_codes); }

private:
    const BadBlockMgr* m_scheme;
    HostArray<u16> m_codes;
};

// The AND test of a whole bus word. Error 553 unless the bus has 8 or 16 bits.
SBBM_CODE_E BusWordTest(const BadBlockMgr& scheme);

// The AND test that a value of the setting "Bad Block Mark Masks" stands for: on a 16-bit bus, 1 tests only the
// low byte and 2 only the high byte.
SBBM_CODE_E MaskedTest(const BadBlockMgr& scheme, u32 masks);

// A block is bad when spare words 0 and `second_word` are both marked. On small pages that is word 5.
HostArray<u16> TwoWordMarkProgram(const BadBlockMgr& scheme, u32 second_word);
HostArray<u16> SmallPageMarkProgram(const BadBlockMgr& scheme);

// The mark of the partitioned schemes: spare word 0, also word 5 on pages of 512 bytes, and with "Special BB Mark
// Valid" also the word at "Bad Block Marker Offset". A block is bad when all of them are marked.
HostArray<u16> PartitionMarkProgram(const BadBlockMgr& scheme, u32 length);

// Error 553 for a mark that reaches beyond the spare area, by which no block would ever be found bad.
void RequireMarkInSpareArea(const BadBlockMgr& scheme, SPECIAL_BBMARK_PROG program);

}  // namespace nandgang
