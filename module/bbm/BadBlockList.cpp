#include "bbm/BadBlockList.h"

#include <ranges>

namespace nandgang {
namespace {

// How many of the first `count` places `passes` holds for, when it holds for a first part of them.
template <typename Passes>
u32 CountPassed(u32 count, Passes passes) {
    const auto places = std::views::iota(u32{0}, count);
    return static_cast<u32>(std::ranges::partition_point(places, passes) - places.begin());
}

}  // namespace

void BadBlockList::Clear() {
    std::ranges::fill(m_entries, BB_LIST_ENTRY{});
    m_bad_listed = 0;
    m_bad_found = 0;
    m_repeats = false;
}

void BadBlockList::Add(u32 block) {
    List(block);
    ++m_bad_found;
}

void BadBlockList::List(u32 block) {
    if (m_bad_listed == m_entries.size()) return;
    u32 place = m_bad_listed++;
    for (; place > 0 && m_entries[place - 1].block > block; --place) m_entries[place] = m_entries[place - 1];
    m_entries[place] = {.block = block};
    m_repeats = m_repeats || (place > 0 && m_entries[place - 1].block == block) ||
                (place + 1 < m_bad_listed && m_entries[place + 1].block == block);
}

std::span<const BB_LIST_ENTRY> BadBlockList::EntriesIn(BlockRange range) const {
    const auto first = std::ranges::lower_bound(begin(), end(), range.first, {}, &BB_LIST_ENTRY::block);
    return {first, std::ranges::lower_bound(first, end(), range.End(), {}, &BB_LIST_ENTRY::block)};
}

u32 BadBlockList::PreviousGood(u32 block) const {
    while (Contains(block)) --block;  // Below block 0 lies kNoBlock, which is never listed.
    return block;
}

// The block moves up past each bad block at or below where it has come to: past the i-th from `start` just when
// that lies at or below block + i. Without repeats, the listed block less i never falls from one entry to the next,
// so the entries passed come first, and a bisection finds their end. A repeat moves the block on once more, and
// the walk counts it.
u32 BadBlockList::Skip(u32 block, u32 start) const {
    const auto listed = EntriesIn(BlockRange::From(start));
    u64 place = block;
    if (m_repeats) {
        for (auto bad = listed.begin(); bad != listed.end() && bad->block <= place && place < kNoBlock; ++bad) ++place;
    } else {
        place += CountPassed(static_cast<u32>(listed.size()), [&](u32 i) { return listed[i].block - i <= block; });
    }
    return static_cast<u32>(std::min<u64>(place, kNoBlock));
}

// The same downward: the i-th bad block from `top` down is passed just when it lies at or above block - i. Past
// block 0 the block wraps round to kNoBlock, which no bad block reaches.
u32 BadBlockList::SkipDown(u32 block, u32 top) const {
    const auto listed = EntriesIn(BlockRange::Inclusive(0, top));
    const auto from_top = [&](u32 i) { return listed[listed.size() - 1 - i].block; };
    u32 passed = 0;
    if (m_repeats) {
        while (passed < listed.size() && from_top(passed) >= block - passed) ++passed;
    } else {
        passed =
            CountPassed(static_cast<u32>(listed.size()), [&](u32 i) { return i <= block && from_top(i) >= block - i; });
    }
    return block - passed;
}

u32 BadBlockList::SkipWithin(u32 block, BlockRange area) const {
    const u32 place = Skip(block, area.first);
    return area.Contains(place) ? place : kNoBlock;
}

u32 BadBlockList::Replace(u32 block) const {
    const auto listed = EntriesIn({block, 1});
    return listed.empty() ? block : listed.front().replacement;
}

u32 ReserveAllocator::TakeLowest() {
    const u32 block = m_bad_blocks->NextGood(m_low);
    if (!Untouched().Contains(block)) return Refuse();
    m_low = block + 1;
    return block;
}

u32 ReserveAllocator::TakeHighest() {
    const u32 block = m_bad_blocks->PreviousGood(m_end - 1);
    if (!Untouched().Contains(block)) return Refuse();
    m_end = block;
    return block;
}

u32 ReserveAllocator::Refuse() {
    m_ran_out = true;
    return kNoBlock;
}

}  // namespace nandgang
