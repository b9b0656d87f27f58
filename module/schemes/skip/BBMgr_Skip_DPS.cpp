// Skipping, except that the last four blocks of the layout go to the highest good blocks. The configuration record
// in page 0 of each is made to name each device's own blocks. These four are not read back.
#include "bbm/BBMgr_Skip.h"
#include "bbm/MarkProgram.h"
#include "bbm/registry.h"
#include "schemes/skip/config_record.h"

namespace nandgang {
namespace {

using namespace config_record;

constexpr u32 kSecondMarkByte = 53;
constexpr u32 kMostAscendingEntries = 14;
constexpr u32 kTopEntry = 15;

class BBMgr_Skip_DPS : public SkipScheme {
public:
    using SkipScheme::SkipScheme;
    ~BBMgr_Skip_DPS() override { dbgprintf("BBMgr_Skip_DPS: dtor\n"); }

    void Initialize() override {
        BadBlockMgr::Initialize();
        m_special_bbmark = TwoWordMarkProgram(*this, kSecondMarkByte);
        RequireGeometry(m_dev_word_size == 1 && m_page_sz_bytes >= kPageBytes && m_spare_size > kSecondMarkByte,
                        "pages of at least 2048 + 64 bytes on an 8-bit bus");
        RequireGeometry(NumBlocksProgGet() >= kTopBlocks, "at least 4 good blocks");
    }

    u32 NumBlocksReadGet() override { return FirstTopBlock(); }

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override {
        if (logical < FirstTopBlock()) return TranslateSkipping(logical, phys);
        const u32 below_top = NumBlocksProgGet() - logical;
        for (u32 dut : kDuts) phys[dut] = BadBlocks(dut).SkipDown(m_dev_blocks - below_top);
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        const ConstBytes image_page = ImagePage(blk, page, info);
        if (blk < FirstTopBlock() || page != 0) return ServedPage::Shared(image_page);
        return m_records.ServeOverlaid(image_page, [&](u32 dut, Bytes copy) {
            PatchRecord(BadBlocks(dut), PageReader(*this, image_page), PageWriter(*this, copy));
        });
    }

private:
    u32 FirstTopBlock() { return NumBlocksProgGet() - kTopBlocks; }

    static void PatchRecord(const BadBlockList& bad_blocks, const PageReader& image, PageWriter record) {
        const auto entry_block = [&](u32 entry) { return image.U32(EntryBlockOffset(entry)); };
        record.At(kAreaBlockOffset).U32(SkipUp(bad_blocks, image.U32(kAreaBlockOffset)));
        record.At(kBadCountOffset).U32(bad_blocks.Count());

        // The entries that lie in the skipped area come first, in ascending order.
        for (u32 entry = 0; entry < kMostAscendingEntries; ++entry) {
            if (entry > 0 && entry_block(entry) <= entry_block(entry - 1)) break;
            record.At(EntryBlockOffset(entry)).U32(SkipUp(bad_blocks, entry_block(entry)));
        }
        record.At(EntryBlockOffset(kTopEntry)).U32(bad_blocks.SkipDown(entry_block(kTopEntry)));
        for (u32 sector = 0; sector < kLargePageSectors; ++sector) WriteSectorCode(record, sector);
    }

    // Unlike BadBlockList::Skip, this takes a blank field for a number like any other, which wraps round.
    static u32 SkipUp(const BadBlockList& bad_blocks, u32 block) {
        for (const BB_LIST_ENTRY& bad : bad_blocks) block += bad.block <= block ? 1 : 0;
        return block;
    }

    DutPages m_records{*this, 1, "Allocation of DPS Failed."};
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Skip_DPS, 84, "Skip with DPS", BBMgr_Skip_DPS);

}  // namespace nandgang
