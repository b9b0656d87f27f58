// Replacement without a map or settings. A bad block with data goes to the highest free block of the device; a
// blank one is only kept out of the way, just above the programmed range.
#include "bbm/registry.h"
#include "schemes/reports.h"

namespace nandgang {
namespace {

class BBMgrRBA_No_Map : public BadBlockMgr {
public:
    using BadBlockMgr::BadBlockMgr;
    ~BBMgrRBA_No_Map() override { dbgprintf("BBMgrRBA_No_Map: dtor\n"); }

    u32 NumBlocksProgGet() override { return std::min(m_img_blocks, GuaranteedGoodBlocks()); }
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override { TranslateReplacing(logical, phys); }

    int BadBlocksReadNotify() override {
        CheckBadBlockLimits();
        if (StopRequested() == 0) ChooseReplacements();
        Host().ImagePageReset(0);
        return StopRequested();
    }

private:
    using Reserves = PerDut<ReserveAllocator>;

    void ChooseReplacements() {
        Reserves reserves{ReserveOf(0), ReserveOf(1), ReserveOf(2), ReserveOf(3)};
        for (BadBlockList& list : m_bad_list) {
            for (BB_LIST_ENTRY& bad : list) bad.replacement = kNoBlock;
        }
        WalkImage(reserves);
        for (u32 dut : kDuts) KeepBlankBlocksAside(dut, reserves[dut].Untouched());
    }

    // Entry k of the list is offered block P + k, or the next one up that is neither bad nor taken; once the offers
    // have passed the blocks left free, the lowest one of these. A block that the job never programs needs none,
    // and goes without when none is left.
    void KeepBlankBlocksAside(u32 dut, BlockRange free) {
        BadBlockList& list = m_bad_list[dut];
        u32 offered = free.first;
        for (u32 index = 0; index < list.Count(); ++index) {
            BB_LIST_ENTRY& bad = list.Entries()[index];
            if (index > 0) ++offered;
            if (bad.replacement != kNoBlock) continue;

            offered = list.NextGood(offered);
            bad.replacement = free.Contains(offered) ? offered : LowestLeft(list, free);
            if (bad.replacement == kNoBlock && IsInPlay(dut) && IsProgrammed(bad.block)) {
                FailForNoReplacement(*this, dut, bad.block);
            }
        }
    }

    static u32 LowestLeft(const BadBlockList& list, BlockRange free) {
        const auto is_given = [&list](u32 block) {
            return std::ranges::any_of(list, [block](const BB_LIST_ENTRY& bad) { return bad.replacement == block; });
        };
        for (u32 block = list.NextGood(free.first); free.Contains(block); block = list.NextGood(block + 1)) {
            if (!is_given(block)) return block;
        }
        return kNoBlock;
    }

    ReserveAllocator ReserveOf(u32 dut) {
        return {BadBlocks(dut), BlockRange::Between(NumBlocksProgGet(), m_dev_blocks)};
    }

    // The host hands the image over in ascending ranges, of which only those up to the last bad block matter.
    void WalkImage(Reserves& reserves) {
        const u32 highest = Highest_bb_to_program();
        Host().ImagePageReset(0);
        ImagePageInfo segment;
        do {
            Host().ImagePageNext(&segment);
            for (u32 dut : kDuts) ReplaceBlocksWithData(m_bad_list[dut], reserves[dut], segment);
        } while (segment.num_blocks != 0 && BlocksOf(segment).Last() < highest);
    }

    void ReplaceBlocksWithData(BadBlockList& list, ReserveAllocator& reserve, const ImagePageInfo& segment) {
        for (BB_LIST_ENTRY& bad : list) {
            if (!BlocksOf(segment).Contains(bad.block) || !IsProgrammed(bad.block)) continue;
            if (!BlankChkImgeBk(bad.block, segment)) bad.replacement = reserve.TakeHighest();
        }
    }

    u32 Highest_bb_to_program() {
        u32 highest = 0;
        for (const BadBlockList& list : m_bad_list) {
            for (const BB_LIST_ENTRY& bad : list) {
                if (IsProgrammed(bad.block)) highest = std::max(highest, bad.block);
            }
        }
        return highest;
    }

    // Looks at as many bytes as a page has bus words: on a 16-bit bus, data in the second half does not count.
    bool BlankChkImgeBk(u32 block, const ImagePageInfo& segment) {
        const u32 tested_bytes = m_total_size / 2 * 2;
        for (u32 page = 0; page < m_pages_per_block; ++page) {
            if (!IsErased(ImagePage(block, page, segment).first(tested_bytes))) return false;
        }
        return true;
    }

    bool IsProgrammed(u32 block) { return block < NumBlocksProgGet() && IsSelected(block); }

    static BlockRange BlocksOf(const ImagePageInfo& segment) { return {segment.first_block, segment.num_blocks}; }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_RBA_No_Map, 25, "RBA No Map style", BBMgrRBA_No_Map);

}  // namespace nandgang
