/*
 * Hands out the blocks of a die's reserve through a bitmap in which bad and taken blocks look
 * alike. Allocate depends on its order: bad blocks are marked first so that none is handed out,
 * control blocks are taken next, then replacements, and the boundary between the parts moves last
 * because the earlier steps search by its initial position. A search that finds nothing does not
 * stop the run, but makes Allocate return false at the end.
 */
#include "schemes/replacement/FsrDieReserve.h"

namespace nandgang {
namespace {

constexpr u32 kLowControlBlocks = 3;
constexpr u32 kMostReserveBlocks = 8 * sizeof(FsrReserveBitmap);

// A part that is used up borrows one free block from the other for every so many of its data blocks.
constexpr u32 kDataBlocksPerBorrowed = 200;

constexpr u8 BitOf(u32 index) {
    return static_cast<u8>(0x80 >> (index % 8));
}

}  // namespace

BlockRange FsrDieLayout::Reserve() const {
    // With last_slc_block 99, reserved 20 and mlc_reserved 8, the reserve is blocks 85 to 108: 12
    // + 3 blocks below the boundary at 100, and 8 + 1 from there on.
    if (HasTwoParts()) return {last_slc_block + 1 - SlcReserved() - kLowControlBlocks, reserved + kFsrControlBlocks};
    // Only the MLC count extends it: one that is all SLC has its control blocks and nothing to replace with.
    return BlockRange::Between(blocks - mlc_reserved - kFsrControlBlocks, blocks);
}

void FsrDieLayout::Check(const BadBlockMgr& scheme) const {
    if (mlc_reserved > reserved) scheme.RaiseError(ERR_CONFIG, "More MLC reserved blocks than reserved blocks");
    // The sum is taken in 64 bits so that it cannot wrap, and is tested first because Reserve may
    // subtract these counts from the die's size.
    const bool ends_in_die = u64{reserved} + kFsrControlBlocks <= blocks && Reserve().FitsIn(blocks);
    if (!ends_in_die) scheme.RaiseError(ERR_CONFIG, "The reserve does not lie within the die");
    if (Reserve().count > kMostReserveBlocks) {
        scheme.RaiseError(ERR_CONFIG, "The reserve of a die has at most %u blocks", kMostReserveBlocks);
    }
    if (HasTwoParts() && slc_data_blocks != Reserve().first) {
        scheme.RaiseError(ERR_CONFIG, "The SLC blocks must end where the reserve starts, at block %u", Reserve().first);
    }
    if (!HasTwoParts() && slc_data_blocks < DataBlocks()) {
        scheme.RaiseError(ERR_CONFIG, "A reserve of one part needs at least %u SLC blocks", DataBlocks());
    }
}

FsrDieReserve::FsrDieReserve(const FsrDieLayout& layout, u32 die)
    : m_layout(layout),
      m_die{die * layout.blocks, layout.blocks},
      m_reserve{m_die.first + layout.Reserve().first, layout.Reserve().count},
      m_boundary(m_die.first + layout.last_slc_block + 1),
      m_slc{.reserved = layout.SlcReserved()},
      m_mlc{.reserved = layout.mlc_reserved} {}

bool FsrDieReserve::Allocate(BadBlockList& bad_blocks) {
    MarkBadBlocks(bad_blocks);
    TakeControlBlocks();
    for (BB_LIST_ENTRY& bad : bad_blocks) {
        if (m_die.Contains(bad.block) && !m_reserve.Contains(bad.block)) Replace(bad);
    }
    if (m_layout.HasTwoParts()) MoveBoundary();
    return !m_ran_out;
}

void FsrDieReserve::MarkBadBlocks(const BadBlockList& bad_blocks) {
    for (const BB_LIST_ENTRY& bad : bad_blocks.EntriesIn(m_reserve)) {
        Occupy(bad.block);
        ++(bad.block < m_boundary ? m_slc : m_mlc).used;
    }
}

void FsrDieReserve::TakeControlBlocks() {
    // Control blocks are not added to a part's used count, because its reserved count leaves them
    // out as well.
    m_control_blocks.back() = GetValidBlk(m_layout.HasTwoParts() ? MlcPart() : m_reserve, Search::Downward);
    for (u32 index = 0; index < kLowControlBlocks; ++index) {
        m_control_blocks[index] = GetValidBlk(m_reserve, Search::Upward);
    }
}

void FsrDieReserve::Replace(BB_LIST_ENTRY& bad) {
    if (!m_layout.HasTwoParts()) {
        // On a die that is all SLC, bad blocks between the data and the four-block reserve get no
        // replacement: with 1024 blocks and 20 reserved, those are 1000 to 1019.
        if (bad.block - m_die.first < m_layout.DataBlocks()) bad.replacement = GetValidBlk(m_reserve, Search::Upward);
    } else if (bad.block < m_reserve.first) {
        bad.replacement = GetValidBlk(SlcPart(), Search::Upward);
        ++m_slc.used;
    } else {
        bad.replacement = GetValidBlk(MlcPart(), Search::Downward);
        ++m_mlc.used;
    }
}

void FsrDieReserve::MoveBoundary() {
    if (m_slc.IsUsedUp()) {
        const u32 borrowed = BlocksToBorrow(m_layout.slc_data_blocks, m_mlc.reserved, Search::Upward);
        m_slc.reserved += borrowed;
        m_mlc.reserved -= borrowed;
        m_boundary += borrowed;
    }
    // This test sees the counts after the first loan, so an MLC part that the loan leaves used up
    // borrows in turn.
    if (m_mlc.IsUsedUp()) {
        // The format adds the MLC part to the blocks above the boundary, where one would expect it taken off.
        const u32 mlc_blocks = m_die.End() - m_boundary + m_mlc.reserved + 1;
        const u32 borrowed = BlocksToBorrow(mlc_blocks, m_slc.reserved, Search::Downward);
        m_mlc.reserved += borrowed;
        m_slc.reserved -= borrowed;
        m_boundary -= borrowed;
    }
}

// How far the boundary moves to pass enough free blocks. The other part cannot lend more than its `most` blocks.
u32 FsrDieReserve::BlocksToBorrow(u32 data_blocks, u32 most, Search direction) const {
    // 450 data blocks ask for 3 free blocks. Occupied blocks passed on the way count in the result
    // too, so with 2 of them the boundary moves by 5.
    u32 wanted = DivideRoundingUp(data_blocks, kDataBlocksPerBorrowed);
    u32 walked = 0;
    for (; wanted > 0 && walked < most; ++walked) {
        if (IsFree(direction == Search::Upward ? m_boundary + walked : m_boundary - 1 - walked)) --wanted;
    }
    return walked;
}

u32 FsrDieReserve::GetValidBlk(BlockRange range, Search direction) {
    for (u32 step = 0; step < range.count; ++step) {
        const u32 block = direction == Search::Upward ? range.first + step : range.Last() - step;
        if (!IsFree(block)) continue;
        Occupy(block);
        return block;
    }
    m_ran_out = true;
    return kNoBlock;
}

bool FsrDieReserve::IsFree(u32 block) const {
    // Bits count from the reserve's first block, so the block must lie within the reserve; index
    // 10 is bit 0x20 of byte 1.
    const u32 index = block - m_reserve.first;
    return (m_bitmap[index / 8] & BitOf(index)) == 0;
}

void FsrDieReserve::Occupy(u32 block) {
    const u32 index = block - m_reserve.first;
    m_bitmap[index / 8] |= BitOf(index);
}

}  // namespace nandgang
