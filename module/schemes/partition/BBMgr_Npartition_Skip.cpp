// Seven fixed partitions for an image whose first block is not for the device: logical block n takes image block
// n + 1. A block that is pushed out of its partition on any device counts as padding, and is programmed on none.
// A read counts in image blocks, so that each block goes back where it came from within the host's range: block
// n is read from the place of logical block n - 1, and image block 0 and the padding are left unread.
#include "bbm/registry.h"
#include "schemes/partition/FixedPartitionScheme.h"
#include "schemes/reports.h"

namespace nandgang {
namespace {

constexpr u32 kStarts[] = {0, 16, 64, 112, 160, 1696, 1728};

class BBMgr_Npartition_Skip : public BadBlockMgr {
public:
    using BadBlockMgr::BadBlockMgr;

    u32 NumBlocksProgGet() override { return m_dev_blocks - 1; }
    u32 NumBlocksReadGet() override { return m_dev_blocks; }
    void NewDevicesNotify() override;
    int BadBlocksReadNotify() override;
    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override;
    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override;

private:
    void MapBlocks();
    std::optional<u32> DutWithoutPlace(u32 logical) const;

    BlockMap m_block_map{*this};
    HostArray<bool> m_dropped{Host(), m_dev_blocks};  // selected by the host, but padding on the present devices
    HostArray<u8> m_page{Host(), m_page_sz_bytes};
};

void BBMgr_Npartition_Skip::NewDevicesNotify() {
    BadBlockMgr::NewDevicesNotify();
    for (u32 block = 0; block < m_dev_blocks; ++block) {
        if (std::exchange(m_dropped[block], false)) Select({block, 1}, Selection::Program);
    }
}

int BBMgr_Npartition_Skip::BadBlocksReadNotify() {
    CheckBadBlockLimits();
    if (StopRequested() != 0) return 1;
    for (u32 dut : kDuts) {
        if (BadBlocks(dut).Contains(0)) FailForBothMapBlocks(*this, dut);
    }
    if (StopRequested() == 0) MapBlocks();
    return StopRequested();
}

// The padding stays selected for erasing: the device blocks of the same numbers receive the data before it.
void BBMgr_Npartition_Skip::MapBlocks() {
    for (u32 dut : kDuts) {
        for (u32 index = 0; index < std::size(kStarts); ++index) {
            const BlockRange partition = PartitionOfStarts(kStarts, index, NumBlocksProgGet());
            m_block_map.MapSkipping(dut, partition, partition);
        }
    }
    for (u32 block = 0; block < NumBlocksProgGet(); ++block) {
        if (!DutWithoutPlace(block)) continue;
        m_dropped[block] = IsSelected(block);
        Deselect({block, 1}, Selection::Program);
    }
    CommitSelection();
}

std::optional<u32> BBMgr_Npartition_Skip::DutWithoutPlace(u32 logical) const {
    for (u32 dut : kDuts) {
        if (IsInPlay(dut) && m_block_map.Get(dut, logical) == kNoBlock) return dut;
    }
    return std::nullopt;
}

// Padding is asked for by an erase, which sits it out.
void BBMgr_Npartition_Skip::BlockNumTranslate(u32 logical, PhysBlocks& phys) {
    const bool reading = CurrentOperation() == HOST_OP_READ;
    const u32 programmed_as = reading ? logical - 1 : logical;
    if (reading && (logical == 0 || DutWithoutPlace(programmed_as))) {
        phys.fill(kNoBlock);
        return;
    }
    m_block_map.Translate(programmed_as, phys);
}

// The last block of a range needs an image block that the host does not have ready. A verify after a read goes
// on to the last device block, which has nothing to compare.
ServedPage BBMgr_Npartition_Skip::PageDataGet(u32 blk, u32 page, ImagePageInfo& info) {
    if (blk >= NumBlocksProgGet()) return ServedPage::Shared(BlankPage());
    const Bytes buffered = BufferedPage(blk + 1, page, info);
    if (!buffered.empty()) return ServedPage::Shared(buffered);
    CopyFromImage(ImageOffset(blk + 1, page), m_page);
    return ServedPage::Shared(m_page);
}

}  // namespace

NANDGANG_SCHEME(BBMgr_Npartition_Skip, 30, "N partition skip", BBMgr_Npartition_Skip);

}  // namespace nandgang
