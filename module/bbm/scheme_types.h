// The values that pass between the algorithm and a bad-block scheme.
#pragma once

#include <span>

#include "platform/bytes.h"

namespace nandgang {

// The physical block of one logical block on each DUT.
using PhysBlocks = PerDut<u32>;

// The logical block has no place on this device; so does any other number at or beyond the device's end.
// The socket sits the block out, and is failed only when there was data to program.
inline constexpr u32 kNoBlock = 0xFFFFFFFF;

// A run of blocks. Its arithmetic never wraps, whatever a setting says.
struct BlockRange {
    u32 first = 0;
    u32 count = 0;

    // `first` up to but not including `end`; empty when they are the wrong way round.
    static constexpr BlockRange Between(u32 first, u32 end) { return {first, end > first ? end - first : 0}; }
    static constexpr BlockRange Inclusive(u32 first, u32 last) {
        return Between(first, last == kNoBlock ? last : last + 1);
    }
    static constexpr BlockRange From(u32 first) { return Between(first, kNoBlock); }

    constexpr u32 End() const { return count > kNoBlock - first ? kNoBlock : first + count; }
    constexpr u32 Last() const { return End() - 1; }
    constexpr bool Contains(u32 block) const { return block >= first && block < End(); }
    constexpr bool Overlaps(BlockRange other) const {
        return std::max(first, other.first) < std::min(End(), other.End());
    }
    constexpr bool FitsIn(u32 blocks) const { return u64{first} + count <= blocks; }
};

// One page for each DUT, a 16-bit word high byte first. An empty span means "nothing for this DUT".
using PageData = PerDut<ConstBytes>;

struct BB_LIST_ENTRY {
    u32 block = 0;        // the bad block
    u32 replacement = 0;  // what a replacement scheme chose for it
};

// How the algorithm finds the bad blocks when the job sets "bad block detection".
enum BBMARK_STYLE_E : int {
    BBMARK_DEFAULT = 0,    // it reads the marks itself
    BBMARK_PAGECHECK = 1,  // the scheme names pages and judges what they hold
    BBMARK_TABLE = 2,      // the scheme names table pages and builds the information from them
};

// A scheme's answer to GetBlocksToMarkBad.
enum MARK_BAD_E : int { MARK_BAD_WRITE = 0, MARK_BAD_RECORD_ONLY = 1, MARK_BAD_NONE = 2 };

// A special bad-block mark is a program with one code per bus read, from the start of the spare area on.
enum SBBM_CODE_E : u16 {
    SBBM_SKIP = 0,
    SBBM_AND_WORD = 1,
    SBBM_OR_WORD = 2,
    SBBM_AND_LOW = 3,
    SBBM_OR_LOW = 4,
    SBBM_AND_HIGH = 5,
    SBBM_OR_HIGH = 6,
    SBBM_END = 15,
};
using SPECIAL_BBMARK_PROG = std::span<const u16>;

}  // namespace nandgang
