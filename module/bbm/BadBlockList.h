// The bad blocks of one device in ascending order, and the questions that schemes ask about them.
#pragma once

#include "bbm/scheme_types.h"
#include "frame/HostArray.h"

namespace nandgang {

class BadBlockList {
public:
    BadBlockList() = default;
    BadBlockList(FlashProgAPI& host, u64 capacity) : m_entries(host, capacity) {}

    void Clear();

    // Counts the block as found, and lists it while there is room.
    void Add(u32 block);

    // Lists the block in its place while there is room, without counting it as found.
    void List(u32 block);

    // Forgets the entries from the `count`-th on.
    void CutTo(u32 count) { m_bad_listed = std::min(m_bad_listed, count); }

    u32 Count() const { return m_bad_listed; }
    u32 Found() const { return m_bad_found; }

    std::span<BB_LIST_ENTRY> Entries() { return {m_entries.data(), m_bad_listed}; }
    std::span<const BB_LIST_ENTRY> Entries() const { return {m_entries.data(), m_bad_listed}; }
    auto begin() { return Entries().begin(); }
    auto end() { return Entries().end(); }
    auto begin() const { return Entries().begin(); }
    auto end() const { return Entries().end(); }

    // As many of the lowest entries as a table of `room` places takes.
    std::span<const BB_LIST_ENTRY> FirstEntries(u32 room) const { return Entries().first(std::min(Count(), room)); }

    std::span<const BB_LIST_ENTRY> EntriesIn(BlockRange range) const;
    u32 CountIn(BlockRange range) const { return static_cast<u32>(EntriesIn(range).size()); }
    bool Contains(u32 block) const { return CountIn({block, 1}) != 0; }

    // The first good block from `block` upward. The list does not know where the device ends.
    u32 NextGood(u32 block) const { return Skip(block, block); }

    // The first good block from `block` downward, or kNoBlock.
    u32 PreviousGood(u32 block) const;

    // Where `block` comes to lie when the bad blocks from `start` on are skipped: the (block - start)-th good
    // block from `start`. A block below `start` stays where it is.
    u32 Skip(u32 block, u32 start = 0) const;

    // The same downward: where `block` comes to lie when the bad blocks from `top` down are skipped.
    u32 SkipDown(u32 block, u32 top = kNoBlock) const;

    // Skips from the start of `area`; a block that is pushed out of the area has no place.
    u32 SkipWithin(u32 block, BlockRange area) const;

    // The replacement of a listed block; any other block stands for itself.
    u32 Replace(u32 block) const;

private:
    HostArray<BB_LIST_ENTRY> m_entries;
    u32 m_bad_listed = 0;
    u32 m_bad_found = 0;
    bool m_repeats = false;  // whether a block has been listed twice
};

// Hands out the good blocks of a reserve from either end, each at most once.
class ReserveAllocator {
public:
    ReserveAllocator(const BadBlockList& bad_blocks, BlockRange reserve)
        : m_bad_blocks(&bad_blocks), m_low(reserve.first), m_end(reserve.End()) {}

    // kNoBlock when the reserve is used up.
    u32 TakeLowest();
    u32 TakeHighest();

    // Whether a request has gone unanswered.
    bool RanOut() const { return m_ran_out; }

    // The blocks, good or bad, that neither end has reached.
    BlockRange Untouched() const { return BlockRange::Between(m_low, m_end); }

private:
    u32 Refuse();

    const BadBlockList* m_bad_blocks;
    u32 m_low;
    u32 m_end;
    bool m_ran_out = false;
};

}  // namespace nandgang
