// Skipping for an image as large as the device, with the map of all blocks in the first pages of block 0. Up to 20
// blocks may be pushed off a device's end, where its map marks them as absent; a device passes without them only
// when they are blank or not programmed.
#include "bbm/BlockMap.h"
#include "bbm/registry.h"
#include "schemes/reports.h"
#include "schemes/skip/BlockZeroTableScheme.h"

namespace nandgang {
namespace {

constexpr u32 kEntryBytes = 2;
constexpr u32 kMostDroppedBlocks = 20;

class BBMgr_PENMAN2 : public MappedScheme<BlockZeroTableScheme> {
public:
    using MappedScheme::MappedScheme;

    void Initialize() override {
        BlockZeroTableScheme::Initialize();
        m_needed_good_blk_start = 0;
        m_needed_good_blk_size = 1;
        RequireImageFitsDevice();
    }

    u32 NumBlocksProgGet() override { return std::min(m_img_blocks, m_dev_blocks); }

    int BadBlocksReadNotify() override {
        if (BadBlockMgr::BadBlocksReadNotify() != 0) return 1;
        Select({0, 1}, Selection::Program);
        for (u32 dut : kDuts) MapTableGenerate(dut);
        return 0;
    }

private:
    u32 EntriesPerPage() const { return m_page_size / kEntryBytes; }
    PageRange TablePages() override { return {0, DivideRoundingUp(NumBlocksProgGet(), EntriesPerPage())}; }

    void PrepareDevice(u32 dut) override {
        if (BadBlocks(dut).Contains(0)) FailForBadMapBlocks(*this, dut);
    }

    void MapTableGenerate(u32 dut) {
        const BlockRange blocks{0, NumBlocksProgGet()};
        const u32 first_dropped = blocks.count - m_block_map.MapSkipping(dut, blocks, blocks);
        for (u32 logical = first_dropped; logical < blocks.count; ++logical) {
            const bool too_many = logical >= first_dropped + kMostDroppedBlocks;
            if (too_many || (IsInPlay(dut) && ProgramsData(logical))) FailForUnmappedBlock(*this, dut, logical);
        }
    }

    // Each logical block's place in 16 bits, little-endian; 0xFFFF for one that has none.
    void WriteTablePage(u32 dut, u32 page, Bytes bytes) override {
        const u32 end = (page + 1) * EntriesPerPage();
        PageWriter table(*this, bytes);
        for (u32 logical = page * EntriesPerPage(); logical < end; ++logical) table.U16(m_block_map.Get(dut, logical));
        dbgprintf("position: %u, m_Page_buff[%u] = %x%x%x%x%x\n", end, dut, bytes[0], bytes[1], bytes[2], bytes[3],
                  bytes[4]);
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_PENMAN2, 41, "SKIP CUSTOMER TYPE2", BBMgr_PENMAN2);

}  // namespace nandgang
