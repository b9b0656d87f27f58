// Plain skipping, and a relocation table in page 63 of block 0 that pairs each bad block with a good block from the
// top of the device. The image does not follow the table.
#include "bbm/BBMgr_Skip.h"
#include "bbm/registry.h"
#include "ecc/hamming_6b512w.h"
#include "schemes/RelocTablePage.h"

namespace nandgang {
namespace {

constexpr u32 kTablePage = 63;

constexpr u32 SwapEndian(u32 value) {
    return (value & 0xFF) << 8 | (value >> 8 & 0xFF);
}

class BBMgr_MB3000_MP_BT : public SkipScheme {
public:
    using SkipScheme::SkipScheme;
    ~BBMgr_MB3000_MP_BT() override { dbgprintf("BBMgr_MB3000_MP_BT: dtor\n"); }

    void Initialize() override {
        RequireGeometry(m_mainarea_sz_bytes == kLargePageBytes && m_spare_sz_bytes >= kLargePageSpareBytes &&
                            m_pages_per_block > kTablePage,
                        "at least 64 pages of 2048 + 64 bytes in a block");
        Select({0, 1}, Selection::Program);
        CommitSelection();
        RequireImageFitsDevice();
        BadBlockMgr::Initialize();
        dbgprintf("Initialize Function Out\n");
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        return blk == 0 && page == kTablePage ? m_table.Serve() : BadBlockMgr::PageDataGet(blk, page, info);
    }

private:
    void PrepareDevice(u32 dut) override {
        BadBlockList& list = m_bad_list[dut];
        const u32 stored_count = SwapEndian(list.Count());
        dbgprintf("(unsigned short)SwapEndian(i) = %u\n", stored_count);
        dbgprintf("NumReloc = %x\n", stored_count);
        if (!IsInPlay(dut)) return;
        if (list.Count() > kRelocPairsPerSector) {
            RaiseError(ERR_CONFIG, "Too many bad block !!!, abnormal flash, have to format\r\n");
        }

        ReserveAllocator replacements(list, {0, m_dev_blocks});
        for (BB_LIST_ENTRY& bad : list) bad.replacement = replacements.TakeHighest();
        const Bytes page = m_table.Fresh(dut);
        WriteRelocTable(*this, page, ByteOrder::Little, list.Count(), list.Entries());
        WriteSectorCodes(*this, page, RelocPageCodes(*this), EccCalculator);
    }

    DutPages m_table{*this};
};

}  // namespace

NANDGANG_SCHEME(BBMgr_MB3000_MP_BT, 126, "MobileBase MB3000 Series BBM", BBMgr_MB3000_MP_BT);

}  // namespace nandgang
