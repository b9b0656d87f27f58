// FlashFX 3.0 with a map that names every bad block of the reserve, and that gives up no good block: those above
// the map pair serve as replacements too.
#include "bbm/registry.h"
#include "schemes/fsformat/FlashFx3Scheme.h"

namespace nandgang {
namespace {

constexpr u32 kCopies = FlashFxBbmPage::kCopies;

class BBMgrDatalight_v3 : public FlashFx3Scheme {
public:
    using FlashFx3Scheme::FlashFx3Scheme;
    ~BBMgrDatalight_v3() override { dbgprintf("BBMgrDatalight_v3: dtor\n"); }

private:
    u32 PlaceBlocks(u32 dut, FlashFxBbmPage& map) override {
        MarkBadReserveBlocks(dut, map);
        const u32 pair = FindFreePair(BadBlocks(dut));
        if (pair == kNoBlock) return kNoBlock;
        if (!BlockMapGenerate(m_bad_list[dut], pair, map)) {
            FailUnfitDut(dut, "BlockMapGenerate found too many blocks!");
            return kNoBlock;
        }
        return pair;
    }

    void MarkBadReserveBlocks(u32 dut, FlashFxBbmPage& map) const {
        const auto bad_blocks = BadBlocks(dut).EntriesIn(Reserve());
        for (auto bad = bad_blocks.rbegin(); bad != bad_blocks.rend(); ++bad) {
            map.MarkUnusable(bad->block);
            Post("RBA area bad blocks - Skt:%X Index:%X", dut, Reserve().Last() - bad->block);
        }
    }

    // The pair never includes the reserve's first block.
    u32 FindFreePair(const BadBlockList& bad_blocks) const {
        for (u32 end = m_dev_blocks; end > m_usRBAStartNo + kCopies; --end) {
            if (bad_blocks.CountIn({end - kCopies, kCopies}) == 0) return end - kCopies;
        }
        return kNoBlock;
    }

    // False when the reserve runs out of replacements.
    bool BlockMapGenerate(BadBlockList& bad_blocks, u32 pair, FlashFxBbmPage& map) const {
        map.MarkMapPair(pair);
        ReserveAllocator reserve(bad_blocks, Reserve());
        for (BB_LIST_ENTRY& bad : bad_blocks) {
            if (bad.block >= m_usRBAStartNo) break;
            do {
                bad.replacement = reserve.TakeHighest();
            } while (BlockRange{pair, kCopies}.Contains(bad.replacement));
            if (reserve.RanOut()) return false;
            map.MarkReplacement(bad);
        }
        return true;
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Datalight_v3, 76, "Datalight FlashFX Pro 3.0", BBMgrDatalight_v3);

}  // namespace nandgang
