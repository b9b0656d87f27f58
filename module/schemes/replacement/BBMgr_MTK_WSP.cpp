// The image is a picture of the whole device, whose bad blocks are replaced in order from a reserve at its end. The
// image's last two blocks go to the two highest good blocks, each with the same tables laid over its pages:
//
//   page 0      bytes 12-13: the reserve block after the last replacement
//   page 3      WspBitMaskTable: a bit for each block, from bit 0 of byte 0 on; 0 for a bad one below the reserve
//   4 onward    WspBadBlockTable: the bad blocks below the reserve, then 0xFF; half a main area of it in each page
//
// Numbers have 16 bits, low byte first. A large page that is changed gets new check codes.
#include "bbm/ReserveScheme.h"
#include "bbm/pages.h"
#include "bbm/registry.h"
#include "ecc/mtk_ecc.h"
#include "schemes/replacement/reserve_plan.h"

namespace nandgang {
namespace {

constexpr u32 kTableBlocks = 2;
constexpr u32 kHeaderPage = 0;
constexpr u32 kNextFreeOffset = 12;
constexpr u32 kBitMaskPage = 3;
constexpr u32 kFirstListPage = 4;
constexpr u32 kEntryBytes = 2;

constexpr u32 kCodesInSegment = 8;

class BBMgr_MTK_WSP : public ReserveScheme {
public:
    explicit BBMgr_MTK_WSP(const SchemeArgs& args) : ReserveScheme(args) { dbgprintf("BBMgr_MTK_WSP::ctor\n"); }
    ~BBMgr_MTK_WSP() override { dbgprintf("BBMgr_MTK_WSP: dtor\n"); }

    void Initialize() override {
        m_usBBTSize = SFValueGetPrivate("Bad Block Table Size");
        m_usBitMaskSize = SFValueGetPrivate("Bit Mask Table Size");
        dbgprintf("m_usBBTSize = %u\n", m_usBBTSize);
        dbgprintf("m_usBitMaskSize = %u\n", m_usBitMaskSize);

        PlaceReserveAtTop(std::min(m_usBBTSize, m_dev_blocks) + kTableBlocks);
        m_max_bad_blocks = m_usBBTSize;
        BadBlockMgr::Initialize();
        CheckAreas();
        CheckTablesFit();
        CountUserBlocks();

        Deselect({m_usRBAStartNo, m_usBBTSize}, Selection::Program);
        Select(TableBlocks(), Selection::Program);
        CommitSelection();
    }

    u32 NumBlocksProgGet() override { return m_dev_blocks; }
    u32 NumBlocksReadGet() override { return m_dev_blocks; }

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override {
        if (logical < m_usUBABlkAmount) return TranslateReplacing(logical, phys);
        for (u32 dut : kDuts) {
            phys[dut] = TableBlocks().Contains(logical) ? m_TableBlk[dut][TableBlocks().Last() - logical] : kNoBlock;
        }
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        const ConstBytes image_page = ImagePage(blk, page, info);
        const bool is_changed = page == kHeaderPage || (page >= kBitMaskPage && page < kFirstListPage + ListPages());
        if (!TableBlocks().Contains(blk) || !is_changed) return ServedPage::Shared(image_page);

        if (page == kBitMaskPage) dbgprintf("Make BitMaskTable : blk = %u, page = %u\n", blk, page);
        if (page >= kFirstListPage) dbgprintf("Make BadBlkTable : blk = %u, page = %u\n", blk, page);
        return m_pages.ServeOverlaid(image_page, [&](u32 dut, Bytes copy) {
            // The target sees a 16-bit word low byte first.
            BBMgr_SwapEndian(copy);
            WriteTable(dut, page, PageWriter(*this, copy));
            if (!HasSmallPages()) UpdateECCLargeBlk(copy);
            BBMgr_SwapEndian(copy);
        });
    }

private:
    void CheckTablesFit() const {
        Require16BitBlockNumbers(*this);
        RequireGeometry(HasSmallPages() || PageHoldsSectors(kLargePageSectors),
                        "small pages, or pages of at least 2048+64 bytes");
        if (m_img_blocks < m_dev_blocks) RaiseError(ERR_CONFIG, "The image ends before its table blocks");
        if (m_usBitMaskSize > m_mainarea_sz_bytes) RaiseError(ERR_CONFIG, "The bit mask table does not fit a page");
        if (kFirstListPage + ListPages() > m_pages_per_block) {
            RaiseError(ERR_CONFIG, "The bad block table does not fit a block");
        }
    }

    void PrepareDevice(u32 dut) override {
        CalculateReplacementBlks(dut);

        const auto replaced = BadBlocks(dut).EntriesIn({0, m_usRBAStartNo});
        const bool fits_list = replaced.size() <= m_usBBTSize / kEntryBytes;
        const bool fits_mask = replaced.empty() || replaced.back().block < 8 * m_usBitMaskSize;
        m_tabled[dut] = replaced.first(fits_list && fits_mask ? replaced.size() : 0);
        if (!IsInPlay(dut)) return;
        if (!fits_list) {
            FailDut(dut, "Bad block Table overflow : %u bad blocks on DUT%u \n", BadBlocks(dut).Count(), dut + 1);
        } else if (!fits_mask) {
            FailDut(dut, "Bad block %u is beyond the bit mask table on DUT%u", replaced.back().block, dut + 1);
        }
    }

    // The reserve cannot run out: besides the table blocks it has one for each bad block that the list may hold.
    void CalculateReplacementBlks(u32 dut) {
        ReserveAllocator reserve(BadBlocks(dut), Reserve());
        for (u32& block : m_TableBlk[dut]) block = reserve.TakeHighest();
        for (BB_LIST_ENTRY& bad : m_bad_list[dut]) {
            bad.replacement = Reserve().Contains(bad.block) ? bad.block : reserve.TakeLowest();
        }
        m_NextFreeBlk[dut] = reserve.Untouched().first;
    }

    void WriteTable(u32 dut, u32 page, PageWriter writer) const {
        if (page == kHeaderPage) {
            writer.At(kNextFreeOffset).U16(m_NextFreeBlk[dut]);
        } else if (page == kBitMaskPage) {
            writer.Fill(kErasedByte, m_usBitMaskSize).At(0);
            for (const BB_LIST_ENTRY& bad : m_tabled[dut]) writer.Bit(bad.block, false);
        } else {
            WriteListPiece(m_tabled[dut], (page - kFirstListPage) * ListBytesPerPage(), writer);
        }
    }

    void WriteListPiece(std::span<const BB_LIST_ENTRY> entries, u32 list_offset, PageWriter writer) const {
        const u32 length = std::min(ListBytesPerPage(), m_usBBTSize - list_offset);
        const auto rest = entries.subspan(std::min<std::size_t>(list_offset / kEntryBytes, entries.size()));
        writer.Fill(kErasedByte, length).At(0);
        writer.Blocks(rest.first(std::min<std::size_t>(length / kEntryBytes, rest.size())));
    }

    // The codes of a sector's two halves end its segment of the spare area. Sectors after the fourth get none.
    void UpdateECCLargeBlk(Bytes page) const {
        PageWriter writer(*this, page);
        for (u32 sector = 0; sector < kLargePageSectors; ++sector) {
            writer.At(m_mainarea_sz_bytes + sector * kSectorSpareBytes + kCodesInSegment);
            for (u32 half : {0U, kHalfSectorBytes}) {
                writer.Copy(WspChunkEcc(writer.Sector<kHalfSectorBytes>(sector * kSectorBytes + half)));
            }
        }
    }

    BlockRange TableBlocks() const { return {m_dev_blocks - kTableBlocks, kTableBlocks}; }
    u32 ListBytesPerPage() const { return m_mainarea_sz_bytes / 2; }
    u32 ListPages() const { return DivideRoundingUp(m_usBBTSize, ListBytesPerPage()); }

    u32 m_usBBTSize = 0;  // both the bytes of the bad-block table and the blocks kept for replacements
    u32 m_usBitMaskSize = 0;
    PerDut<std::array<u32, kTableBlocks>> m_TableBlk{};  // the highest good block first
    PerDut<u32> m_NextFreeBlk{};
    PerDut<std::span<const BB_LIST_ENTRY>> m_tabled;  // what the tables list: nothing for a device that overflows them
    DutPages m_pages{*this};
};

}  // namespace

NANDGANG_SCHEME(BBMgr_MTK_WSP, 148, "WSP NAND Training", BBMgr_MTK_WSP);

}  // namespace nandgang
