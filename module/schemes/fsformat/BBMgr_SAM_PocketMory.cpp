// The PocketMory file system. In each bank the image lies in place, except that the table of contents (TOC) takes
// the first good block of partition 2, partition 3 takes good pairs of blocks, and partition 6 replaces the bad
// blocks of partitions 4 and 7. Partition 5 gets the bank's context page, and its first block a status page.
#include "bbm/BlockMap.h"
#include "bbm/registry.h"
#include "schemes/fsformat/VflContext.h"

namespace nandgang {
namespace {

using enum PocketMoryLayout::PartitionNumber;

constexpr u32 kStatusPage = 126;
constexpr u32 kPairBlocks = 2;

// The mapping goes pair by pair, and one pair further than the image needs.
BlockRange PairsOf(const PocketMoryLayout::Partition& partition) {
    return {partition.start, (partition.length / kPairBlocks + 1) * kPairBlocks};
}

class BBMgr_SAMSUNG_Pocketmory : public MappedScheme<BadBlockMgr> {
public:
    explicit BBMgr_SAMSUNG_Pocketmory(const SchemeArgs& args) : MappedScheme(args) {
        dbgprintf("BBMgr_SAMSUNG_Pocketmory: ctor\n");
    }
    ~BBMgr_SAMSUNG_Pocketmory() override { dbgprintf("BBMgr_SAMSUNG_Pocketmory: dtor\n"); }

    void Initialize() override {
        dbgprintf("BBMgr_SAMSUNG_Pocketmory: Initialize\n");
        BadBlockMgr::Initialize();
        m_layout = PocketMoryLayout::Read(*this);
        dbgprintf("m_dwTotBankNum = %u\n", m_layout.Banks());

        // On a 16-bit bus the second byte of the generated spare areas would be a bad-block mark.
        RequireGeometry(m_dev_word_size == 1 && m_pages_per_block > kStatusPage,
                        "an 8-bit bus and at least 127 pages per block");
        VflContext::RequireRoom(*this, m_layout);
        RequireImageFitsDevice();
        SelectBlocks();
    }

    u32 NumBlocksProgGet() override { return m_img_blocks; }
    u32 NumBlocksReadGet() override { return m_img_blocks; }

    int BadBlocksReadNotify() override {
        CheckBadBlockLimits();
        if (StopRequested() == 0) CheckSystemBlocks();
        if (StopRequested() != 0) return 1;

        // From here on a device is failed, but the job goes on whatever the host answers.
        for (u32 dut : kDuts) MapBlocks(dut);
        return 0;
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        const ConstBytes image_page = ImagePage(blk, page, info);
        for (u32 bank = 0; bank < m_layout.Banks(); ++bank) {
            const u32 base = m_layout.Bank(bank).first;
            if (blk == base && page == kStatusPage) return m_status_pages.Serve(bank);
            if (blk == base + m_layout[kContext].start && page == 0) return m_context_pages.Serve(bank);
        }
        return IsErased(image_page) ? ServedPage::Nothing() : ServedPage::Shared(image_page);
    }

private:
    void SelectBlocks() const {
        for (u32 number = kHighData; number >= kSystem; --number) {
            const BlockRange pad = m_layout.Pad(number);
            for (u32 bank = 0; bank < m_layout.Banks(); ++bank) {
                const u32 base = m_layout.Bank(bank).first;
                dbgprintf("dwBankCnt = %u, dwStart = %u, m_dwPad[%u] = %u\n", bank, base, number - 1, pad.count);
                Deselect({base + pad.first, pad.count}, Selection::Program);
                Select({base + m_layout[kContext].start, 1}, Selection::Program);
            }
        }
        Select({0, 1}, Selection::Program);
        CommitSelection();
    }

    void CheckSystemBlocks() {
        for (u32 dut : kDuts) {
            for (u32 bank = 0; bank < m_layout.Banks(); ++bank) {
                const u32 block = m_layout.Bank(bank).first;
                if (!BadBlocks(dut).Contains(block)) continue;
                FailDut(dut, "System block is bad, %u bad block in socket %u \n", block, SocketOfDut(dut));
            }
        }
    }

    void MapBlocks(u32 dut) {
        m_block_map.Clear(dut);
        CheckRoomInFirstBank(dut);
        for (u32 bank = 0; bank < m_layout.Banks() && IsInPlay(dut); ++bank) MapBank(dut, bank);
        if (IsInPlay(dut)) SettlePlaces(dut);
    }

    void CheckRoomInFirstBank(u32 dut) {
        const BadBlockList& bad_blocks = BadBlocks(dut);
        const PocketMoryLayout::Partition& toc = m_layout[kToc];
        if (bad_blocks.CountIn(toc.Blocks()) > toc.Blocks().count - toc.length) {
            FailDut(dut, "Not enough blocks in TOC on DUT%u \n", SocketOfDut(dut));
        }

        const auto needs_replacement = [this](const BB_LIST_ENTRY& bad) {
            return m_layout[kLowData].Blocks().Contains(bad.block) || m_layout[kHighData].Blocks().Contains(bad.block);
        };
        const u32 needed = static_cast<u32>(std::ranges::count_if(bad_blocks, needs_replacement));
        if (needed <= m_layout[kVfsReserve].end - m_layout[kVfsReserve].start) return;
        for (u32 bank = 0; bank < m_layout.Banks(); ++bank) FailForVfsReserve(dut);
    }

    void FailForVfsReserve(u32 dut) {
        FailDut(dut, "Not enough blocks in VFS reserved area on DUT%u \n", SocketOfDut(dut));
    }

    void MapBank(u32 dut, u32 bank) {
        const VflContext context(*this, m_layout, dut, bank);
        const u32 context_block = context.ContextBlock();
        if (context_block == kNoBlock || !context.HasRoomForBadBlocks()) {
            FailDut(dut, "No room for the VFL context of bank %u in socket %u", bank, SocketOfDut(dut));
            return;
        }
        context.WriteContextPage(m_context_pages.Fresh(dut, bank));
        context.WriteStatusPage(m_status_pages.Fresh(dut, bank));

        const BlockRange blocks = m_layout.Bank(bank);
        const auto place = [&](u32 logical, u32 physical) {
            m_block_map.Set(dut, blocks.first + logical, blocks.first + physical);
        };
        m_block_map.MapInPlace(dut, blocks);
        PlaceToc(context, place);
        PlacePairs(context, place);
        place(m_layout[kContext].start, context_block);
        if (!context.ReserveSuffices() || !PlaceReplacements(context, kLowData, m_layout[kContext].start, place) ||
            !PlaceReplacements(context, kHighData, blocks.count, place)) {
            FailForVfsReserve(dut);
        }
    }

    void PlaceToc(const VflContext& context, const auto& place) const {
        const PocketMoryLayout::Partition& toc = m_layout[kToc];
        const u32 last = std::min(toc.end, m_layout.Bank(0).Last());
        u32 block = toc.start;
        while (block < last && context.IsBad(block)) ++block;
        place(toc.start, block);
    }

    void PlacePairs(const VflContext& context, const auto& place) const {
        const BlockRange pairs = PairsOf(m_layout[kPaired]);
        u32 logical = pairs.first;
        for (u32 block = pairs.first; block < pairs.End(); block += kPairBlocks) {
            if (context.IsBad(block) || context.IsBad(block + 1)) continue;
            place(logical++, block);
            place(logical++, block + 1);
        }
    }

    // False when a bad block of the partition, below `limit`, has no replacement.
    bool PlaceReplacements(const VflContext& context, u32 number, u32 limit, const auto& place) const {
        const BlockRange pairs = PairsOf(m_layout[number]);
        for (u32 block = pairs.first; block < std::min(pairs.End(), limit); ++block) {
            if (!context.IsBad(block)) continue;
            const u32 replacement = context.ReplacementOf(block);
            if (replacement == kNoBlock) return false;
            place(block, replacement);
        }
        return true;
    }

    // Every selected block needs a good block to itself. Only the stand-ins of partitions 5 and 6, for which an
    // image has no data, give way to the blocks that they stand in for; and those that are bad have no place. A
    // device on which the image's data would be left without a place can be erased and read, and fails at the start
    // of a program or verify, before anything is programmed into it.
    void SettlePlaces(u32 dut) {
        m_unplaced[dut] = kNoBlock;
        std::ranges::fill(m_taken, false);
        for (u32 logical = 0; logical < m_img_blocks; ++logical) {
            const u32 block = m_block_map.Get(dut, logical);
            if (block == kNoBlock || IsStandIn(logical) || !IsSelected(logical)) continue;
            if (BadBlocks(dut).Contains(block) || std::exchange(m_taken[block], true)) {
                FailForNoPlace(dut, logical);
                return;
            }
        }
        for (u32 block = 0; block < m_img_blocks; ++block) {
            if (!IsStandIn(block) || !(m_taken[block] || BadBlocks(dut).Contains(block))) continue;
            if (ProgramsData(block) && m_unplaced[dut] == kNoBlock) m_unplaced[dut] = block;
            m_block_map.Set(dut, block, kNoBlock);
        }
    }

    void RejectDeviceToWrite(u32 dut) override {
        if (m_unplaced[dut] != kNoBlock) FailForNoPlace(dut, m_unplaced[dut]);
    }

    void FailForNoPlace(u32 dut, u32 logical) {
        FailDut(dut, "No good block is left for block %u in socket %u", logical, SocketOfDut(dut));
    }

    u32 InBank(u32 block) const { return block % m_layout.Bank(0).count; }
    bool IsIn(u32 number, u32 block) const { return m_layout.UpToNext(number).Contains(InBank(block)); }
    bool IsStandIn(u32 block) const {
        return IsIn(kVfsReserve, block) || (IsIn(kContext, block) && InBank(block) != m_layout[kContext].start);
    }

    PocketMoryLayout m_layout;
    HostArray<bool> m_taken{Host(), m_dev_blocks};                   // of the device being mapped
    PerDut<u32> m_unplaced{kNoBlock, kNoBlock, kNoBlock, kNoBlock};  // a stand-in with data that has no place
    DutPages m_context_pages{*this, PocketMoryLayout::kMostBanks};
    DutPages m_status_pages{*this, PocketMoryLayout::kMostBanks};
};

}  // namespace

NANDGANG_SCHEME(BBMgr_SAM_PocketMory, 111, "Samsung PocketMory Filesystem", BBMgr_SAMSUNG_Pocketmory);

}  // namespace nandgang
