// Builds the program by which the scan recognises a target's own kind of bad-block mark:
//     m_special_bbmark = MarkProgram(*this).Test(4, SBBM_AND_LOW).Test(5, SBBM_AND_LOW).Take();
// A program is a code per spare-area read, then the end code. Unless a target fixes its length, it ends right
// after the last read that it tests, so that the scan reads no more of the spare area than it must.
#pragma once

#include <array>
#include <optional>

#include "bbm/BadBlockMgr.h"

namespace nandgang {

// Where the spare area of a small page has its second mark.
inline constexpr u32 kSmallPageMarkWord = 5;

class MarkProgram {
public:
    // As short as its tests allow.
    explicit MarkProgram(const BadBlockMgr& scheme) : m_scheme(&scheme) {}
    // `length` codes, the end code included, where the target fixes the length.
    MarkProgram(const BadBlockMgr& scheme, u32 length) : m_scheme(&scheme), m_length(std::max(length, 1U)) {}

    // Has the read at `position` tested; all other reads are skipped.
    MarkProgram& Test(u32 position, u16 code);

    // Error 553 if a test lies at or beyond a fixed length's end code.
    HostArray<u16> Take();

private:
    struct ReadTest {
        u32 position;
        u16 code;
    };
    static constexpr u32 kMostTests = 4;

    const BadBlockMgr* m_scheme;
    std::optional<u32> m_length;
    std::array<ReadTest, kMostTests> m_tests{};
    u32 m_test_count = 0;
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
