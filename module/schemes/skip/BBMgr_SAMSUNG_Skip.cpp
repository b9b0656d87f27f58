// Skipping below a table block: the device's last block is marked bad, and then gets the list of the other bad
// blocks and a serial number.
#include "bbm/BBMgr_Skip.h"
#include "bbm/pages.h"
#include "bbm/registry.h"
#include "schemes/reports.h"

namespace nandgang {
namespace {

// pages  content
// 0-3    0x00 throughout
// 4      0xBD, the number of the other bad blocks in a byte, and each of them in 16 bits
// 5      the image's, with the serial number in bytes 150-153
// 6-     the image's
//
// Numbers are big-endian.
constexpr u32 kMarkPages = 4;
constexpr u32 kListPage = 4;
constexpr u32 kListSignature = 0xBD;
constexpr u32 kListHead = 2;
constexpr u32 kEntryBytes = 2;
constexpr u32 kNoEntry = 0xFFFF;
constexpr u32 kSerialPage = 5;
constexpr u32 kSerialOffset = 150;

class BBMgr_SAMSUNG_Skip : public SkipScheme {
public:
    using SkipScheme::SkipScheme;
    ~BBMgr_SAMSUNG_Skip() override { dbgprintf("BBMgr_SAMSUNG_Skip: dtor\n"); }

    void Initialize() override {
        m_serial = SFValueGetPrivate("SAMSUNG: Serial Data");
        RequireGeometry(m_pages_per_block > kSerialPage, "at least 6 pages in a block");
        Deselect(BlockRange::Between(GuaranteedGoodBlocks(), m_table_block), Selection::Program);
        Select({m_table_block, 1}, Selection::Program);
        CommitSelection();
        BadBlockMgr::Initialize();
    }

    u32 NumBlocksProgGet() override { return std::min(m_img_blocks, m_dev_blocks); }

    MARK_BAD_E GetBlocksToMarkBad(PerDut<int>& counts, PerDut<const u32*>& lists, Bytes mark_page,
                                  int& mark_pages) override {
        m_table_block_factory_bad.fill(false);
        counts.fill(1);
        lists.fill(&m_table_block);
        std::ranges::fill(mark_page, 0);
        mark_pages = kMarkPages;
        return MARK_BAD_WRITE;
    }

    void CleanUpGetBlocksToMarkBad(PerDut<int>& /*counts*/, PerDut<const u32*>& lists) override { lists.fill(nullptr); }

    // A table block that this scheme wrote before has its marks, and below them its list.
    std::optional<u32> OwnMarkPage() override { return kListPage; }

    bool ClaimMarkedBlock(u32 dut, u32 blk, std::span<const u16> page) override {
        if (blk != m_table_block) return false;
        HostArray<u8> bytes(Host(), m_page_sz_bytes);
        if (!page.empty()) BBTable_Flexmemcpy(bytes, page);
        const bool own = !page.empty() && IsListPage(bytes);
        m_table_block_factory_bad[dut] = !own;
        return own;
    }

    // Only blocks that are not selected can be pushed beyond the highest good block. A table block that the factory
    // marked has no place, so that a blank check and a read sit it out.
    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override {
        phys.fill(m_table_block);
        if (logical == m_table_block) {
            for (u32 dut : kDuts) {
                if (m_table_block_factory_bad[dut]) phys[dut] = kNoBlock;
            }
            return;
        }
        for (u32 dut : kDuts) {
            phys[dut] = std::min(BadBlocks(dut).Skip(logical), BadBlocks(dut).PreviousGood(m_table_block));
        }
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        const ConstBytes image_page = ImagePage(blk, page, info);
        if (blk != m_table_block || page > kSerialPage) return ServedPage::Shared(image_page);
        if (page < kMarkPages) return ServedPage::Nothing();
        if (page == kListPage) return m_table_image.Serve();

        // An image that has been read holds the device's own serial number.
        const bool was_read = CurrentOperation() == HOST_OP_VERIFY_AFTER_READ;
        return ServedPage::Shared(was_read ? image_page : WithSerial(image_page));
    }

private:
    void PrepareDevice(u32 dut) override {
        // Such a device can still be erased and read; RejectDeviceToWrite keeps the table off it.
        if (m_table_block_factory_bad[dut]) return;
        // The target takes the block above the highest good one for the table block.
        if (BadBlocks(dut).Contains(m_table_block - 1)) {
            return FailDut(dut, "The block below the table block is bad on Skt%u", SocketOfDut(dut));
        }
        // The table block is on the list but not in the table, which makes up for the two bytes of the head.
        if (!IsInPlay(dut) || !CheckListRoom(*this, dut, m_page_sz_bytes / kEntryBytes)) return;

        const BlockRange below{0, m_table_block};
        PageWriter list(*this, m_table_image.Fresh(dut), ByteOrder::Big);
        list.U8(kListSignature).U8(BadBlocks(dut).CountIn(below)).Blocks(BadBlocks(dut).EntriesIn(below));
    }

    // The target would take the factory's bad block for the table block.
    void RejectDeviceToWrite(u32 dut) override {
        if (!m_table_block_factory_bad[dut]) return;
        FailDut(DutFailure::AtBlock(dut, m_table_block), "The table block is bad on Skt%u", SocketOfDut(dut));
    }

    // As PrepareDevice writes it, for any bad blocks below the table block.
    bool IsListPage(ConstBytes page) const {
        const PageReader list(*this, page, ByteOrder::Big);
        if (list.U8(0) != kListSignature) return false;
        u32 entries = 0;
        u32 at = kListHead;
        for (u32 lowest = 0; at + kEntryBytes <= page.size(); at += kEntryBytes, ++entries) {
            const u32 block = list.U16(at);
            if (block == kNoEntry) break;
            if (block < lowest || block >= m_table_block) return false;
            lowest = block + 1;
        }
        const bool erased_after = std::ranges::all_of(page.subspan(at), [](u8 byte) { return byte == kErasedByte; });
        return erased_after && list.U8(1) == static_cast<u8>(entries);
    }

    ConstBytes WithSerial(ConstBytes image_page) {
        PageWriter(*this, m_serial_page, ByteOrder::Big).Copy(image_page).At(kSerialOffset).U32(m_serial);
        dbgprintf("Header = :");
        for (u8 byte : ConstBytes(m_serial_page).subspan(kSerialOffset, sizeof m_serial)) dbgprintf("%u", byte);
        dbgprintf("\n");
        return m_serial_page;
    }

    const u32 m_table_block = m_dev_blocks - 1;
    DutPages m_table_image{*this};
    PerDut<bool> m_table_block_factory_bad{};
    HostArray<u8> m_serial_page{Host(), m_page_sz_bytes};
    u32 m_serial = 0;
};

}  // namespace

NANDGANG_SCHEME(BBMgr_SAMSUNG_Skip, 124, "SAMSUNG Skip bad block", BBMgr_SAMSUNG_Skip);

}  // namespace nandgang
