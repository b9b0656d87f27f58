// Four fixed areas and the rest of the device from block 8184. The first page of that image block lists the
// device's bad blocks.
#include "bbm/registry.h"
#include "ecc/hamming_3b256.h"
#include "schemes/reports.h"
#include "schemes/skip/AreaScheme.h"
#include "schemes/skip/FramedListPage.h"

namespace nandgang {
namespace {

constexpr u32 kTableBlock = 8184;
constexpr u32 kTableSlots = 63;

// Where the spare area has the codes of the two halves of the table's sector.
constexpr u32 kFirstHalfCode = 13;
constexpr u32 kSecondHalfCode = 8;

class BBMgr_Skip_BBM1 : public AreaScheme {
public:
    using AreaScheme::AreaScheme;

    void Initialize() override {
        m_max_bad_blocks = std::min(m_max_bad_blocks, kTableSlots);
        RequireImageFitsDevice();
        RequireGeometry(m_dev_blocks > kTableBlock, "more than 8184 blocks");
        RequireSectorWithSpare();
        BadBlockMgr::Initialize();
    }

    int BadBlocksReadNotify() override {
        SetSetcotFlag();
        return BadBlockMgr::BadBlocksReadNotify();
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        return blk == kTableBlock && page == 0 ? m_table.Serve() : BadBlockMgr::PageDataGet(blk, page, info);
    }

private:
    Area AreaOf(u32 block) const override {
        const Area areas[] = {{0, 15, 16},
                              {16, 133, 144},
                              {144, 8118, 8168},
                              {8168, 8183, kTableBlock},
                              {kTableBlock, m_dev_blocks, m_dev_blocks}};
        return AreaAmong(areas, block);
    }

    // A spare is erased where it lies, since its area's bad blocks push image blocks into it; a read leaves it out.
    void TranslateSpare(u32 logical, PhysBlocks& phys) override {
        if (IsReadingImage()) return AreaScheme::TranslateSpare(logical, phys);
        phys.fill(logical);
    }

    void SetSetcotFlag() const {
        DeselectSpares(Selection::Program);
        Select({kTableBlock, 1}, Selection::Both);
        CommitSelection();
    }

    void PrepareDevice(u32 dut) override { BadBlkTableGen(dut); }

    // A device whose bad blocks push a block out of its area, or the table off the device, can be erased and read,
    // and fails at the start of a program or verify, before anything is programmed into it. The blocks that are left
    // without a place are blank ones at the device's end, and any that a read comes to.
    void RejectDeviceToWrite(u32 dut) override {
        if (LosesSelectedBlock(dut) || LosesTable(dut)) FailForBadBlockCount(*this, dut);
    }

    bool LosesTable(u32 dut) const {
        return BadBlocks(dut).SkipWithin(kTableBlock, AreaOf(kTableBlock).Blocks()) == kNoBlock;
    }

    void BadBlkTableGen(u32 dut) {
        const Bytes page = m_table.Fresh(dut);
        WriteFramedList(*this, dut, page, kTableSlots);
        SetSpareAreaValues(page);
    }

    void SetSpareAreaValues(Bytes page) const {
        const PageReader main(*this, page);
        PageWriter spare(*this, page.subspan(m_mainarea_sz_bytes));
        spare.At(kFirstHalfCode).Copy(fnCalECCFor256Byte(main.Sector<kHalfSectorBytes>()));
        spare.At(kSecondHalfCode).Copy(fnCalECCFor256Byte(main.Sector<kHalfSectorBytes>(kHalfSectorBytes)));
    }

    DutPages m_table{*this, 1, kNoMemoryForListPage};
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Skip_BBM1, 32, "Skip with BB Table", BBMgr_Skip_BBM1);

}  // namespace nandgang
