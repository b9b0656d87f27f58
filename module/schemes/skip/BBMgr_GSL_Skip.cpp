// Skipping, with the start of the list of good blocks on every page of block 0 from page 16 on.
#include "bbm/registry.h"
#include "schemes/skip/BlockZeroTableScheme.h"

namespace nandgang {
namespace {

constexpr u32 kFirstMapPage = 16;
constexpr u32 kSlotBytes = 2;
constexpr u32 kSlotsPerRun = 256;
constexpr u32 kGapSlots = 8;

constexpr bool IsGap(u32 slot) {
    return slot >= kSlotsPerRun && slot % kSlotsPerRun < kGapSlots;
}

class BBMgr_GSL_Skip : public BlockZeroTableScheme {
public:
    using BlockZeroTableScheme::BlockZeroTableScheme;
    ~BBMgr_GSL_Skip() override { dbgprintf("BBMgr_GSL_Skip: dtor\n"); }

private:
    PageRange TablePages() override {
        return {kFirstMapPage, std::max(m_pages_per_block, kFirstMapPage + 1) - kFirstMapPage};
    }

    // The page, spare area included, is a row of little-endian 16-bit slots, no more than there are image blocks:
    //
    // slots                  content
    // 256-263, 512-519, ...  0xFFFF
    // the others             the good blocks in order
    void WriteTablePage(u32 dut, u32 /*page*/, Bytes bytes) override {
        const u32 slots = std::min(NumBlocksProgGet(), m_page_sz_bytes / kSlotBytes);
        ReserveAllocator good_blocks(BadBlocks(dut), BlockRange::From(0));
        PageWriter map(*this, bytes);
        for (u32 slot = 0; slot < slots; ++slot) map.U16(IsGap(slot) ? kNoBlock : good_blocks.TakeLowest());
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_GSL_Skip, 22, "GSL Skip", BBMgr_GSL_Skip);

}  // namespace nandgang
