#include "bbm/BadBlockList.h"

namespace nandgang {

void BadBlockList::Clear() {
    std::ranges::fill(m_entries, BB_LIST_ENTRY{});
    m_bad_listed = 0;
    m_bad_found = 0;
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
}

std::span<const BB_LIST_ENTRY> BadBlockList::EntriesIn(BlockRange range) const {
    const auto first = std::ranges::lower_bound(begin(), end(), range.first, {}, &BB_LIST_ENTRY::block);
    return {first, std::ranges::lower_bound(first, end(), range.End(), {}, &BB_LIST_ENTRY::block)};
}

u32 BadBlockList::PreviousGood(u32 block) const {
    while (Contains(block)) --block;  // Below block 0 lies kNoBlock, which is never listed.
    return block;
}

u32 BadBlockList::Skip(u32 block, u32 start) const {
    for (const BB_LIST_ENTRY& bad : EntriesIn(BlockRange::From(start))) {
        if (bad.block > block || block == kNoBlock) break;
        ++block;
    }
    return block;
}

u32 BadBlockList::SkipDown(u32 block, u32 top) const {
    const auto passed = EntriesIn(BlockRange::Inclusive(0, top));
    for (auto bad = passed.rbegin(); bad != passed.rend() && bad->block >= block; ++bad) --block;
    return block;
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
