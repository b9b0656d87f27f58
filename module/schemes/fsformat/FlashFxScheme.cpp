/*
 * Lays out a device for FlashFX and builds its map pages. Initialization places the reserve and
 * records the region, both of which must be settled before BMPBufferGenerate runs for a DUT. That
 * step picks the map pair and the replacements, enters them in the page and keeps the pair in
 * m_map_pair. Programming then uses the results: BlockNumTranslate sends the two logical blocks
 * behind the user blocks to the pair, and PageDataGet serves the finished copies for them.
 */
#include "schemes/fsformat/FlashFxScheme.h"

#include "schemes/reports.h"

namespace nandgang {
namespace {

constexpr u32 kCopies = FlashFxBbmPage::kCopies;

}  // namespace

FlashFxRegion FlashFxScheme::RegionFrom(u32 first_block) const {
    if (first_block >= m_dev_blocks) {
        RaiseError(ERR_CONFIG, "The file system cannot start at block %u, beyond the device", first_block);
    }
    const u32 blocks = m_dev_blocks - first_block;
    const u32 reserve = ProportionalReserve(blocks);
    // In a device of 2048 blocks, a region from block 48 on has 2000 blocks: 2000 * 24 / 1024
    // gives a reserve of 46, rounded down, and 1954 user blocks.
    return {.first_block = first_block, .user_blocks = blocks - reserve, .reserve_blocks = reserve};
}

void FlashFxScheme::InitializeWholeDevice(u32 reserve_blocks) {
    InitializeReserve(reserve_blocks);
    // The region's user blocks end where the reserve starts, so InitializeReserve has to place the
    // reserve first.
    OpenRegion({.user_blocks = m_usRBAStartNo, .reserve_blocks = reserve_blocks});
    PostCapacity(m_usUBABlkAmount);
}

void FlashFxScheme::InitializeReserve(u32 reserve_blocks) {
    RequireGeometry(m_mainarea_sz_bytes >= kSectorBytes, "pages of at least 512 bytes");
    m_max_bad_blocks = reserve_blocks;
    BadBlockMgr::Initialize();
    PlaceReserveAtTop(reserve_blocks);
    CheckAreas();
    CountUserBlocks();
}

void FlashFxScheme::OpenRegion(const FlashFxRegion& region) {
    m_region = region;
    Select({m_usUBABlkAmount, kCopies}, Selection::Program);
    CommitSelection();
}

void FlashFxScheme::RequireRoomForBootBlocks(u32 blocks) const {
    if (blocks <= m_usUBABlkAmount) return;
    RaiseError(ERR_CONFIG, "The file system cannot start at block %u, beyond the %u user blocks", blocks,
               m_usUBABlkAmount);
}

void FlashFxScheme::BlockNumTranslate(u32 logical, PhysBlocks& phys) {
    if (logical < m_usUBABlkAmount) {
        TranslateReplacing(logical + m_image_shift, phys);
        return;
    }
    for (u32 dut : kDuts) {
        // With 1000 user blocks, logical block 1000 is the pair's lower block and 1001 its upper
        // one. A DUT without a pair gets kNoBlock for both.
        phys[dut] = m_map_pair[dut] == kNoBlock ? kNoBlock : m_map_pair[dut] + logical - m_usUBABlkAmount;
    }
}

ServedPage FlashFxScheme::PageDataGet(u32 blk, u32 page, ImagePageInfo& info) {
    if (blk < m_usUBABlkAmount) return BadBlockMgr::PageDataGet(blk, page, info);
    if (page != 0) return ServedPage::Shared(BlankPage());
    const u32 bmp_copy = blk - m_usUBABlkAmount;
    if (bmp_copy >= kCopies) RaiseError(ERR_INTERNAL, "assert failed: bmp_copy<2 && bmp_copy>=0");
    return m_map_pages.Serve(bmp_copy);
}

void FlashFxScheme::BMPBufferGenerate(u32 dut) {
    FlashFxBbmPage map(*this, m_format, m_region, m_map_pages, dut);
    CheckBadBlockCount(dut, map.BadBlockLimit());

    // Bad blocks outside the replaced range are skipped later on, so without this they could keep
    // a replacement from an earlier run.
    for (BB_LIST_ENTRY& bad : m_bad_list[dut]) bad.replacement = kNoBlock;
    m_map_pair[dut] = PlaceBlocks(dut, map);
    if (IsInPlay(dut) && m_map_pair[dut] == kNoBlock) {
        FailDut(dut, "No room in the reserve for the map and the replacements on Skt%u", SocketOfDut(dut));
    } else if (IsInPlay(dut) && map.Overflowed()) {
        FailDut(dut, "The map table cannot describe the reserve on Skt%u", SocketOfDut(dut));
    }

    map.Finish();
    // Spare data may depend on the page's bytes, so it is added after Finish has put them in their
    // final order.
    for (u32 copy = 0; copy < kCopies; ++copy) AddSpareData(m_map_pages.Page(dut, copy));
}

void FlashFxScheme::CheckBadBlockCount(u32 dut, u32 table_limit) {
    const u32 count = BadBlocks(dut).Count();
    // The map pair takes two blocks of the reserve, so a reserve of 48 leaves 46 replacements. The
    // test keeps the unsigned subtraction from wrapping for a reserve of 0 or 1.
    const u32 replacements = m_usRBABlkAmount >= kCopies ? m_usRBABlkAmount - kCopies : m_usRBABlkAmount;
    if (count > replacements) FailForSmallReserve(*this, dut, count, dut + 1);
    CheckMapRoom(*this, dut, table_limit);
}

u32 FlashFxScheme::PlaceBlocks(u32 dut, FlashFxBbmPage& map) {
    const u32 pair = PlacePair(BadBlocks(dut), map);
    return pair != kNoBlock && PlaceReplacements(m_bad_list[dut], pair, map) ? pair : kNoBlock;
}

// A good block without a good neighbour below is given up like a bad one.
u32 FlashFxScheme::PlacePair(const BadBlockList& bad_blocks, FlashFxBbmPage& map) const {
    for (u32 upper = m_dev_blocks - 1; upper > FirstFreeReserveBlock(); --upper) {
        const u32 lower = upper - 1;
        // If block 1022 of 1024 is bad, 1023 and then 1022 are marked unusable, and the pair
        // becomes 1020 and 1021 if both are good.
        if (bad_blocks.CountIn({lower, kCopies}) == 0) {
            map.MarkMapPair(lower);
            return lower;
        }
        map.MarkUnusable(upper);
    }
    return kNoBlock;
}

// The reserve's first block is replaced as well when it is bad, but without an entry; only a shifted image has
// data for it. Bad reserve blocks below the last replacement stay "free".
bool FlashFxScheme::PlaceReplacements(BadBlockList& bad_blocks, u32 pair, FlashFxBbmPage& map) const {
    const BlockRange replaced = BlockRange::Inclusive(m_region.first_block, m_usRBAStartNo);
    ReserveAllocator reserve(bad_blocks, BlockRange::Between(FirstFreeReserveBlock(), pair));
    u32 lowest_reached = pair;
    for (BB_LIST_ENTRY& bad : bad_blocks) {
        if (!replaced.Contains(bad.block)) continue;
        bad.replacement = reserve.TakeHighest();
        // Without an image shift, a bad first reserve block holds no data, so it may go without a
        // replacement. With a shift it lies below the first free block, and running out is a
        // failure.
        if (reserve.RanOut() && bad.block < FirstFreeReserveBlock()) return false;
        if (bad.block < m_usRBAStartNo) map.MarkReplacement(bad);
        lowest_reached = reserve.RanOut() ? FirstFreeReserveBlock() : bad.replacement;
    }
    // The allocator passes over bad blocks on its way down, and the map must show them as
    // unusable. With the pair at 1020 and 1018 bad, two replacements take 1019 and 1017, and 1018
    // is marked here.
    for (const BB_LIST_ENTRY& passed : bad_blocks.EntriesIn(BlockRange::Between(lowest_reached, pair))) {
        map.MarkUnusable(passed.block);
    }
    return true;
}

}  // namespace nandgang
