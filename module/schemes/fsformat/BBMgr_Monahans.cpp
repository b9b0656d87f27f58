// For a Monahans processor: bad blocks are replaced from the top of a reserved area downward, and the last page of
// block 0 starts with the relocation table, in the byte order of the bus.
#include "bbm/registry.h"
#include "schemes/fsformat/MonahansEcc.h"

namespace nandgang {
namespace {

// The target sets this many pages at the end of block 0 aside for tables.
constexpr u32 kTablePages = 24;

class BBMgr_Monahans : public BadBlockMgr {
public:
    using BadBlockMgr::BadBlockMgr;
    ~BBMgr_Monahans() override { dbgprintf("BBMgr_Monahans: dtor\n"); }

    void Initialize() override {
        dbgprintf("BBMgr_Monahans::Initialize () m_dev_word_size = #%uByte\n", m_dev_word_size);
        BadBlockMgr::Initialize();
        if (m_spare_sz_bytes != kLargePageSpareBytes) {
            RaiseError(ERR_CONFIG, "Only Large page devices supportted by this BBM now");
        }

        const u32 reserved = ReadReservedCount();
        m_update_ecc = Setting("Spare area") != 0;
        if (m_update_ecc) {
            dbgprintf("Need to Update ECC field\n");
            RequireRoomForMonahansEcc(*this);
        }
        m_keep_table_pages_erased = Setting("MON: Force filling FF to reserved bad block tables") == 1;
        m_reserve = ReadReservedArea(reserved);
        dbgprintf("Number of Reserved blocks=#%u\n", reserved);

        Deselect({m_dev_blocks - reserved, reserved}, Selection::Program);
        Deselect(m_reserve, Selection::Program);
        CommitSelection();
    }

    u32 NumBlocksProgGet() override { return std::min(m_img_blocks, m_dev_blocks - m_reserve.count); }
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override {
        if (logical >= m_dev_blocks) RaiseBlockBeyondRange(logical);
        TranslateReplacing(logical, phys);
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        if (blk >= NumBlocksProgGet() || page >= m_pages_per_block) RaiseBeyondRange(blk, page);
        const ConstBytes image_page = ImagePage(blk, page, info);
        const u32 pages_to_end = m_pages_per_block - page;
        if (blk == 0 && pages_to_end == 1) return ServeTable(image_page);
        if (blk == 0 && pages_to_end <= kTablePages && m_keep_table_pages_erased) return ServedPage::Nothing();
        return ServedPage::Shared(image_page);
    }

private:
    static constexpr const char* kNoMemory = "No Enough memory allocated\n";

    u32 ReadReservedCount() const {
        const u32 count = RequiredSetting("MON: Number of Reserved blocks",
                                          "Missed Special Feature 'MON: Number of Reserved blocks'");
        if (count > m_dev_blocks) {
            RaiseError(ERR_CONFIG, "the value of 'MON: Number of Reserved blocks' is over range!");
        }
        if (RelocTableBytes(count) >= m_mainarea_sz_bytes) RaiseError(ERR_CONFIG, "No Enough space for the BB table\n");
        return count;
    }

    BlockRange ReadReservedArea(u32 count) const {
        const u32 end = Setting("MON: Next Block of Reserved Area", m_dev_blocks);
        if (end <= count || end > m_dev_blocks) {
            RaiseError(ERR_CONFIG,
                       "The %u reserved blocks below block %u must lie between block 0 and the device's end", count,
                       end);
        }
        return {end - count, count};
    }

    void PrepareDevice(u32 dut) override {
        BadBlockList& bad_blocks = m_bad_list[dut];
        const Bytes table = m_table.Fresh(dut);
        if (bad_blocks.Count() > m_reserve.count) {
            FailDut(dut, "Found too many bad blocks: %u, on DUT%u, max allowed is %u \n", bad_blocks.Count(),
                    SocketOfDut(dut), m_reserve.count);
        }
        if (!IsInPlay(dut)) {
            for (BB_LIST_ENTRY& bad : bad_blocks) bad.replacement = bad.block;
            return;
        }

        AssignReplacements(bad_blocks);
        const ByteOrder order = m_dev_word_size == 1 ? ByteOrder::Little : ByteOrder::Big;
        WriteRelocTable(*this, table, order, bad_blocks.Count(), bad_blocks.Entries());
    }

    // The target relocates only blocks below the reserved area. Any other bad block is listed with the replacement
    // 0xFFFF and has no place, as nobody would find its data. The area suffices, having a block for each listed one.
    void AssignReplacements(BadBlockList& bad_blocks) const {
        ReserveAllocator reserve(bad_blocks, m_reserve);
        for (BB_LIST_ENTRY& bad : bad_blocks) {
            bad.replacement = bad.block < m_reserve.first ? reserve.TakeHighest() : kNoBlock;
        }
    }

    ServedPage ServeTable(ConstBytes image_page) {
        return m_work_page.ServeOverlaid(image_page, [this](u32 dut, Bytes copy) {
            PageWriter(*this, copy).Copy(m_table.Page(dut).first(static_cast<u32>(RelocTableBytes(m_reserve.count))));
            if (m_update_ecc) WriteMonahansEcc(*this, copy, m_dev_word_size);
        });
    }

    BlockRange m_reserve;
    bool m_update_ecc = false;
    bool m_keep_table_pages_erased = false;
    DutPages m_table{*this, 1, kNoMemory};
    DutPages m_work_page{*this, 1, kNoMemory};
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Monahans, 108, "Monahans BBM", BBMgr_Monahans);

}  // namespace nandgang
