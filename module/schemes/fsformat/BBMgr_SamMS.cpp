// For a Windows CE driver that keeps its bad-block information (BBFI) in the highest good block of a reserve at the
// top of the device; the good blocks below that one replace the bad blocks. The image's first page goes into the
// BBFI block, and all its others move down by one page.
//
//   BBFI block, page 0   the image's first page
//   from page 1          little-endian words in the main areas: how many blocks lie above the lowest one taken from
//                        the reserve, then for every block of the device its replacement, or 0xFFFF if it is good
//   their spare areas    that of the image's first page, with the code of the first 512 bytes at 8; but 0xFF in a
//                        last page that the table does not fill
#include "bbm/pages.h"
#include "bbm/registry.h"
#include "ecc/hamming_3b512.h"

namespace nandgang {
namespace {

constexpr u32 kMarkOffset = 2;
constexpr u32 kCodeOffset = 8;
constexpr u32 kCodeBytes = 3;
constexpr u32 kGoodBlockEntry = 0xFFFF;

class BBMgr_SamMS : public BadBlockMgr {
public:
    using BadBlockMgr::BadBlockMgr;
    ~BBMgr_SamMS() override { dbgprintf("BBMgr_SamMS: dtor\n"); }

    void Initialize() override {
        if (m_pages_per_block < 2) RaiseError(ERR_CONFIG, "Bad pBFFI");
        RequireGeometry(m_dev_word_size == 2, "a 16-bit bus");
        RequireGeometry(m_mainarea_sz_bytes >= kSectorBytes && m_spare_sz_bytes >= kCodeOffset + kCodeBytes,
                        "pages of at least 512+11 bytes");
        RequireGeometry(TablePages() < m_pages_per_block && m_dev_blocks <= kGoodBlockEntry,
                        "a block table that fits one block");
        if (m_max_bad_blocks >= m_dev_blocks) RaiseError(ERR_CONFIG, "RBA area exceeds device size.");

        m_pBBFI = DutPages(*this, TablePages());
        CopyFromImage(0, m_pImagePage0);
        BadBlockMgr::Initialize();
    }

    u32 NumBlocksProgGet() override { return std::min(m_img_blocks, Reserve().first); }
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override {
        for (u32 dut : kDuts) phys[dut] = IsBbfi(logical) ? m_BBFIBlock[dut] : BadBlocks(dut).Replace(logical);
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        if (!IsBbfi(blk)) return ServedPage::Shared(ImagePageAfter(blk, page, info));
        if (page == 0) return ServedPage::PerSocket(ConstBytes(m_pImagePage0));
        return page <= TablePages() ? m_pBBFI.Serve(page - 1) : ServedPage::PerSocket(BlankPage());
    }

private:
    BlockRange Reserve() const { return {m_dev_blocks - m_max_bad_blocks, m_max_bad_blocks}; }
    bool IsBbfi(u32 logical) const { return logical + 1 == Reserve().first; }

    // The count, and an entry for each block.
    u32 TableWords() const { return 1 + m_dev_blocks; }
    u32 TablePages() const { return DivideRoundingUp(TableWords(), m_page_size); }

    ConstBytes ImagePageAfter(u32 blk, u32 page, const ImagePageInfo& info) {
        if (page + 1 < m_pages_per_block) return ImagePage(blk, page + 1, info);
        if (blk + 1 >= m_img_blocks) return BlankPage();
        if (blk + 1 < info.first_block + info.num_blocks) return ImagePage(blk + 1, 0, info);
        CopyFromImage(ImageOffset(blk + 1), m_pImageNextPage);
        return m_pImageNextPage;
    }

    void PrepareDevice(u32 dut) override {
        ReserveAllocator reserve(BadBlocks(dut), Reserve());
        m_BBFIBlock[dut] = reserve.TakeHighest();
        for (BB_LIST_ENTRY& bad : m_bad_list[dut]) bad.replacement = reserve.TakeHighest();
        if (reserve.RanOut()) FailDut(dut, "Number of bad blocks exceeds maximum on dut%u", SocketOfDut(dut));

        WriteTable(dut, m_dev_blocks - 1 - reserve.Untouched().End());
    }

    void WriteTable(u32 dut, u32 count) {
        const auto write_word = [&](u32 index, u32 value) {
            PageWriter(*this, m_pBBFI.Page(dut, index / m_page_size)).At(2 * (index % m_page_size)).U16(value);
        };
        std::ranges::fill(m_pBBFI.All(dut), kErasedByte);
        write_word(0, count);
        for (const BB_LIST_ENTRY& bad : BadBlocks(dut)) write_word(1 + bad.block, bad.replacement);

        const ConstBytes spare = ConstBytes(m_pImagePage0).subspan(m_mainarea_sz_bytes);
        for (u32 index = 0; index < TableWords() / m_page_size; ++index) {
            PageWriter page(*this, m_pBBFI.Page(dut, index));
            page.At(m_mainarea_sz_bytes).Copy(spare);
            page.At(m_mainarea_sz_bytes + kCodeOffset).Copy(make_ecc_512(page.Sector()));
        }
    }

    PerDut<u32> m_BBFIBlock{};
    DutPages m_pBBFI{*this, 0};
    HostArray<u8> m_pImagePage0{Host(), m_page_sz_bytes};
    HostArray<u8> m_pImageNextPage{Host(), m_page_sz_bytes};
};

}  // namespace

NANDGANG_SCHEME(BBMgr_SamMS, 16, "Samsung Windows CE style", BBMgr_SamMS, kMarkOffset);

}  // namespace nandgang
