// One fixed layout of 2048 blocks, with an area whose bad blocks are replaced and one in which they are skipped. The
// last block tells the target where every block went.
#include "bbm/pages.h"
#include "bbm/registry.h"
#include "schemes/replacement/RbaBmpPage.h"
#include "schemes/reports.h"

namespace nandgang {
namespace {

constexpr u32 kDeviceBlocks = 2048;
constexpr u32 kBootStrapBlock = 0;
constexpr BlockRange kBootLoader{4, 15};
constexpr BlockRange kReplaceArea = BlockRange::Inclusive(32, 1567);
constexpr BlockRange kSkipArea = BlockRange::Inclusive(1568, 2016);
constexpr BlockRange kReserve{2017, 30};
constexpr u32 kTableBlock = 2047;

constexpr u32 kBootFlagPage = 24;
constexpr u32 kBootFlagInSpare = 8;
constexpr u32 kEntriesPerPage = 256;
constexpr u16 kNoPlace = 0xFFFF;

enum class Area { Fixed, Skip, Replace, Other };

constexpr Area CheckArea(u32 block) {
    if (block == kBootStrapBlock || kBootLoader.Contains(block) || block == kTableBlock) return Area::Fixed;
    if (kReplaceArea.Contains(block)) return Area::Replace;
    return kSkipArea.Contains(block) ? Area::Skip : Area::Other;
}

class BBMgr_RBA_KRI : public BadBlockMgr {
public:
    using BadBlockMgr::BadBlockMgr;

    void Initialize() override {
        if (m_dev_blocks != kDeviceBlocks) RaiseError(ERR_CONFIG, "Device Size does not 32MB");
        RequireSectorWithSpare();
        RequireGeometry(m_pages_per_block > kBootFlagPage, "at least 25 pages a block");
        BadBlockMgr::Initialize();
        for (HostArray<u16>& table : m_BlkMapTable) {
            table = HostArray<u16>(Host(), kDeviceBlocks, kNoPlace, kNoMapMemory, UnderOwnName(ERR_CONFIG));
        }
        RequireImageFitsDevice();
        PostUserBlocks(*this, NumBlocksReadGet());
    }

    u32 NumBlocksProgGet() override { return std::min(m_img_blocks, m_dev_blocks); }
    u32 NumBlocksReadGet() override { return kReserve.first; }

    int BadBlocksReadNotify() override {
        CheckBadBlockLimits();
        if (StopRequested() == 0) {
            for (u32 dut : kDuts) CheckBadBlocks(dut);
        }
        SelectBlocks();
        if (StopRequested() != 0) return 1;
        for (u32 dut : kDuts) BMPBufferGenerate(dut);
        return StopRequested();
    }

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override {
        if (logical >= kReserve.first && logical != kTableBlock) {
            Post("A bad block (unused) padding sector is being translated. %u \n", logical);
            RaiseError(ERR_ADDRESS, "bad block error");
        }
        for (u32 dut : kDuts) phys[dut] = m_BlkMapTable[dut][logical];
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        const ConstBytes data = ImagePage(blk, page, info);
        if (blk == kBootStrapBlock && page == kBootFlagPage) return BootFlagPage();
        if (blk == kTableBlock && page < kDeviceBlocks / kEntriesPerPage) return RbaBbtPage(page);
        return ServedPage::Shared(data);
    }

private:
    void CheckBadBlocks(u32 dut) {
        const u32 socket = SocketOfDut(dut);
        if (BadBlocks(dut).Count() > kReserve.count) {
            FailForBadBlockCount(*this, dut);
            return;
        }
        for (const BB_LIST_ENTRY& bad : BadBlocks(dut)) {
            if (kReserve.Contains(bad.block)) {
                FailDut(dut, "Bad block is in Replace area in socket %u \n", socket);
            } else if (CheckArea(bad.block) == Area::Fixed) {
                FailDut(dut, "Bad block is in Boot Strap or Boot Loader area in socket %u \n", socket);
            }
        }
    }

    void SelectBlocks() const {
        Select({kBootStrapBlock, 1}, Selection::Program);
        Select({kTableBlock, 1}, Selection::Program);
        Deselect(BlockRange::Between(kBootStrapBlock + 1, kBootLoader.first), Selection::Program);
        Deselect(BlockRange::Between(kBootLoader.End(), kReplaceArea.first), Selection::Program);
        Deselect(kReserve, Selection::Program);
        CommitSelection();
    }

    void BMPBufferGenerate(u32 dut) {
        if (BadBlocks(dut).Contains(kTableBlock)) FailForBadMapBlocks(*this, dut);
        u32 next_replacement = kReserve.Last();
        for (u32 block = 0; block < kDeviceBlocks; ++block) {
            const Area area = CheckArea(block);
            const bool bad = BadBlocks(dut).Contains(block);
            if (bad && area == Area::Fixed) FailDut({dut, 0}, "Blocks in Fixed Area is bad on DUT%u", dut + 1);

            u32 place = block;
            if (bad && area == Area::Replace) place = next_replacement--;
            if (area == Area::Skip) place = SkippedPlace(dut, block);
            m_BlkMapTable[dut][block] = static_cast<u16>(place);
        }
    }

    u32 SkippedPlace(u32 dut, u32 block) {
        const u32 place = BadBlocks(dut).SkipWithin(block, kSkipArea);
        if (place != kNoBlock) return place;
        if (IsSelected(block)) {
            FailDut({dut, 0}, "Too Many bad blocks before block %u on DUT%u", block, dut + 1);
        }
        return kNoPlace;
    }

    // Blank but for spare bytes 8 to 11.
    ServedPage BootFlagPage() {
        for (u32 dut : kDuts) {
            PageWriter(*this, m_pages.Fresh(dut))
                .At(m_mainarea_sz_bytes + kBootFlagInSpare)
                .Copy({0x00, 0x07, 0x0F, 0x0F});
        }
        return m_pages.Serve();
    }

    // Bytes 2k and 2k + 1 hold the place of block 256 * page + k, low byte first; the rest is blank.
    ServedPage RbaBbtPage(u32 page) {
        for (u32 dut : kDuts) {
            PageWriter table(*this, m_pages.Fresh(dut));
            for (u32 entry = 0; entry < kEntriesPerPage; ++entry) {
                table.U16(m_BlkMapTable[dut][page * kEntriesPerPage + entry]);
            }
        }
        return m_pages.Serve();
    }

    PerDut<HostArray<u16>> m_BlkMapTable;
    DutPages m_pages{*this, 1, kNoMapMemory};
};

}  // namespace

NANDGANG_SCHEME(BBMgr_RBA_KRI, 74, "RBA with BBT in LB", BBMgr_RBA_KRI);

}  // namespace nandgang
