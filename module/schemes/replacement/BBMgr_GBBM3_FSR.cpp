// FSR, for devices of one or two dies that are part SLC and part MLC. Each die has a reserve of its own. In the image
// a die is its data blocks, then four control positions, then a position for each reserved block.
//
//   control block   page 0                                     page 1               pages 2 and 3
//   0               the image's, with the LPCH sector          lock-tight map       the image's
//   1               the image's, with UPCH sector and bitmap   map of the others    the image's
//
// These eight pages carry kControlSpare. Nothing else is written to the control blocks.
#include "bbm/BlockMap.h"
#include "bbm/registry.h"
#include "schemes/replacement/FsrDieReserve.h"
#include "schemes/replacement/reserve_plan.h"
#include "schemes/reports.h"

namespace nandgang {
namespace {

constexpr u32 kMostDies = 2;
constexpr u32 kMostPartitions = 50;
constexpr u32 kMostLockTightPartitions = 16;

constexpr u32 kBootLoaderAttr = 0;
constexpr std::array kQctBootLoaderAttrs{2U, 3U};

constexpr u32 kLpcbBlock = 0;
constexpr u32 kUpcbBlock = 1;
constexpr u32 kLowSpareBlock = 2;
constexpr u32 kHighSpareBlock = 3;

constexpr u32 kHeaderPage = 0;
constexpr u32 kMapPage = 1;
constexpr u32 kControlPages = 4;

constexpr u32 kMainWords = 2048;
constexpr u32 kMainBytes = 4096;
constexpr u32 kSpareBytes = 128;
constexpr u32 kBitmapSector = 3;
constexpr u32 kBitmapSpareSlice = 2;

// The start of the first spare slice; the rest of the slice is 0xFF.
constexpr std::array<u8, 4> kControlSpare{0xFF, 0xFF, 0xA5, 0xA5};

class BBMgr_GBBM3_FSR : public MappedScheme<BadBlockMgr> {
public:
    explicit BBMgr_GBBM3_FSR(const SchemeArgs& args) : MappedScheme(args) { dbgprintf("BBMgr_GBBM3_FSR::ctor\n"); }
    ~BBMgr_GBBM3_FSR() override { dbgprintf("BBMgr_GBBM3_FSR: dtor\n"); }

    void Initialize() override {
        m_dies = CountSetting("Number Of Dies in Device", 1, kMostDies);
        m_layout.blocks = m_dev_blocks / m_dies;
        m_layout.reserved = SFValueGetPrivate("Num Of ReservedBlks in Die");
        m_max_bad_blocks = m_layout.reserved;
        InitializePartInfo();
        BadBlockMgr::Initialize();
        CheckLayout();
        m_reserves = HostArray<FsrDieReserve>(Host(), kDutCount * m_dies);
        SelectBlocks();
    }

    u32 NumBlocksProgGet() override { return m_layout.blocks * m_dies; }
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }

    int BadBlocksReadNotify() override {
        if (BadBlockMgr::BadBlocksReadNotify() != 0) return 1;
        CheckPageFormat();
        CheckFirstPartitionKind();
        return 0;
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        const ConstBytes image_page = ImagePage(blk, page, info);
        const u32 die = blk / m_layout.blocks;
        if (die >= m_dies || !ControlPositions(die).Contains(blk)) return ServedPage::Shared(image_page);

        const u32 control = blk - ControlPositions(die).first;
        if (control > kUpcbBlock || page >= kControlPages) return ServedPage::Nothing();
        return m_pages.ServeOverlaid(page == kMapPage ? BlankPage() : image_page, [&](u32 dut, Bytes copy) {
            if (page == kHeaderPage) PCBBufferGenerate(copy, Reserve(dut, die), control);
            if (page == kHeaderPage && control == kUpcbBlock) WriteBitmap(copy, Reserve(dut, die));
            if (page == kMapPage) BMSBufferGenerate(copy, dut, die, control == kLpcbBlock);
            BlankSpareSlice(copy, 0).Copy(kControlSpare);
        });
    }

    // The last SLC block of each of the first `count` dies, with eight elements for each DUT.
    int GetPIValue(u32* value, u32 count) override {
        constexpr u32 kElementsPerDut = 8;
        for (u32 dut : kDuts) {
            for (u32 die = 0; die < std::min(count, m_dies); ++die) {
                value[kElementsPerDut * dut + die] = Reserve(dut, die).LastSlcBlockOfDie();
            }
        }
        return 1;
    }

private:
    u32 CountSetting(const char* name, u32 least, u32 most) const {
        const u32 count = SFValueGetPrivate(name);
        if (count < least || count > most) RaiseError(ERR_CONFIG, "\"%s\" must be %u to %u", name, least, most);
        return count;
    }

    void InitializePartInfo() {
        const u32 partitions = CountSetting("Partitions Num", 1, kMostPartitions);
        const u32 lock_tight_partitions = CountSetting("Lock Tighten Partitions Num", 0, kMostLockTightPartitions);
        m_layout.slc_data_blocks = SFValueGetPrivate("Num Of SLC Block in Die");
        for (u32 index = 0; index < partitions; ++index) ReadPartition(index);
        for (u32 index = 0; index < lock_tight_partitions; ++index) {
            m_lock_tight[index] = {NumberedSetting("Lock Tighten Partitions %u n1stVun", index),
                                   NumberedSetting("Lock Tighten Partitions %u nNumOfUnits", index)};
        }
        m_layout.last_slc_block = SFValueGetPrivate("Last SLC Pbn In 1st Die");
        m_layout.mlc_reserved = SFValueGetPrivate("Num Of MLC ReservedBlks in Die");
    }

    // Only the first partition bears on the layout.
    void ReadPartition(u32 index) {
        const u32 nAttr = NumberedSetting("Partition %u nAttr", index);
        const u32 nStartVun = NumberedSetting("Partition %u nStartVun", index);
        const u32 nNumOfUnits = NumberedSetting("Partition %u nNumOfUnits", index);
        const u32 nImageSize = NumberedSetting("Partition %u nImageSize", index);
        Post("Partition %u nAttr = 0x%x, nStartVun = 0x%x, nNumOfUnits = 0x%x, nImageSize = 0x%x\n", index, nAttr,
             nStartVun, nNumOfUnits, nImageSize);
        if (index != 0) return;
        m_first_partition_attr = nAttr;
        m_first_data_block = nStartVun;
    }

    void CheckLayout() const {
        RequireImageFitsDevice();
        Require16BitBlockNumbers(*this);
        m_layout.Check(*this);
        if (m_first_data_block >= m_layout.DataBlocks()) {
            RaiseError(ERR_CONFIG, "Partition 0 starts beyond the data blocks of a die");
        }
        if (m_img_blocks < ControlPositions(m_dies - 1).End()) {
            RaiseError(ERR_CONFIG, "The image ends before its control blocks");
        }
    }

    void CheckPageFormat() const {
        if (m_page_size == kMainWords && m_mainarea_sz_bytes == kMainBytes && m_spare_sz_bytes == kSpareBytes) return;
        dbgprintf("m_page_size = %u\n", m_page_size);
        RaiseError(ERR_DATA, "Not defined spare area.");
    }

    void CheckFirstPartitionKind() const {
        if (m_first_partition_attr == kBootLoaderAttr) {
            RaiseError(ERR_DATA, "Boot loader partition is under development.");
        }
        if (std::ranges::count(kQctBootLoaderAttrs, m_first_partition_attr) != 0) {
            RaiseError(ERR_DATA, "QCT boot loader partition is under development.");
        }
    }

    void SelectBlocks() const {
        for (u32 die = 0; die < m_dies; ++die) {
            Deselect({Die(die).first, m_first_data_block}, Selection::Program);
            Select(ControlPositions(die), Selection::Both);
            Deselect({ControlPositions(die).End(), m_layout.reserved}, Selection::Program);
        }
        CommitSelection();
    }

    void PrepareDevice(u32 dut) override {
        m_block_map.Clear(dut);
        const u32 listed = BadBlocks(dut).Count();
        if (listed <= kMapEntriesPerSector && CalculateReplacementBlks(dut)) {
            for (u32 die = 0; die < m_dies; ++die) BlockMappingGenerate(dut, die);
        } else if (IsInPlay(dut)) {
            FailForSmallReserve(*this, dut, listed, dut + 1);
        }
    }

    bool CalculateReplacementBlks(u32 dut) {
        for (u32 die = 0; die < m_dies; ++die) {
            Reserve(dut, die) = FsrDieReserve(m_layout, die);
            if (!Reserve(dut, die).Allocate(m_bad_list[dut])) return false;
        }
        return true;
    }

    void BlockMappingGenerate(u32 dut, u32 die) {
        const u32 start = Die(die).first;
        for (u32 block = m_first_data_block; block < m_layout.DataBlocks(); ++block) {
            m_block_map.Set(dut, start + block, BadBlocks(dut).Replace(start + m_layout.HomeBlock(block)));
        }
        // The reserve's positions are only read and erased, and stand for a control block that stays empty.
        for (u32 index = 0; index < kFsrControlBlocks + m_layout.reserved; ++index) {
            const u32 place = Reserve(dut, die).ControlBlock(index < kFsrControlBlocks ? index : kLowSpareBlock);
            m_block_map.Set(dut, ControlPositions(die).first + index, place);
        }
    }

    // FsrPcbPage, in sector 0, low bytes first:
    //   0  "LPCH" or "UPCH"       10  FF FF                   24  dies
    //   4  control block 3        12  1                       28  blocks of a die
    //   6  control block 2        16  1 (LPCH) or 2 (UPCH)    32  blocks of the device
    //   8  MLC reserved blocks    20  1                       36  0xFF to the end
    void PCBBufferGenerate(Bytes page, const FsrDieReserve& reserve, u32 control) const {
        const bool locked = control == kLpcbBlock;
        const Bytes sector = BlankSector(page, 0);
        PageWriter header(*this, sector);
        header.Text(locked ? "LPCH" : "UPCH");
        header.U16(reserve.ControlBlock(kHighSpareBlock)).U16(reserve.ControlBlock(kLowSpareBlock));
        header.U16(reserve.MlcReserved()).Skip(2);
        header.U32(1).U32(locked ? 1 : 2).U32(1);
        header.U32(m_dies).U32(m_layout.blocks).U32(m_dev_blocks);
        ToBusOrder(sector);
    }

    // FsrBmsPage, in sector 0: 00 00 FF FF, then each bad block and its replacement as 16-bit device block numbers,
    // low bytes first, then 0xFF. A bad block that holds no data has the replacement 0.
    void BMSBufferGenerate(Bytes page, u32 dut, u32 die, bool lock_tight) const {
        const Bytes sector = BlankSector(page, 0);
        PageWriter map(*this, sector);
        map.U16(0).Skip(2);
        for (const BB_LIST_ENTRY& bad : BadBlocks(dut).EntriesIn(Die(die))) {
            // Only a device that has been failed has more than fit.
            if (!map.HasRoom(2 * sizeof(u16))) break;
            if (IsLockTight(bad.block - Die(die).first) == lock_tight) map.U16(bad.block).U16(bad.replacement);
        }
        ToBusOrder(sector);
    }

    void WriteBitmap(Bytes page, const FsrDieReserve& reserve) const {
        const Bytes sector = BlankSector(page, kBitmapSector);
        PageWriter(*this, sector).Copy(reserve.Bitmap());
        ToBusOrder(sector);
        BlankSpareSlice(page, kBitmapSpareSlice);
    }

    Bytes BlankSector(Bytes page, u32 index) const {
        const Bytes sector = PageWriter(*this, page).Sector(index * kSectorBytes);
        std::ranges::fill(sector, kErasedByte);
        return sector;
    }

    // The answer stands at the slice's start.
    PageWriter BlankSpareSlice(Bytes page, u32 index) const {
        const u32 offset = kMainBytes + index * kSectorSpareBytes;
        return PageWriter(*this, page).At(offset).Fill(kErasedByte, kSectorSpareBytes).At(offset);
    }

    void ToBusOrder(Bytes sector) const {
        if (!Host().OptionGet(kByteSwapOption)) BBMgr_SwapEndian(sector);
    }

    bool IsLockTight(u32 die_block) const {
        return std::ranges::any_of(m_lock_tight, [=](BlockRange partition) { return partition.Contains(die_block); });
    }

    BlockRange Die(u32 die) const { return {die * m_layout.blocks, m_layout.blocks}; }
    BlockRange ControlPositions(u32 die) const { return {Die(die).first + m_layout.DataBlocks(), kFsrControlBlocks}; }
    FsrDieReserve& Reserve(u32 dut, u32 die) { return m_reserves[dut * m_dies + die]; }

    u32 m_dies = 0;
    FsrDieLayout m_layout;
    u32 m_first_partition_attr = 0;
    u32 m_first_data_block = 0;  // of each die; the blocks below it have no place
    std::array<BlockRange, kMostLockTightPartitions> m_lock_tight{};
    HostArray<FsrDieReserve> m_reserves;
    DutPages m_pages{*this};
};

}  // namespace

NANDGANG_SCHEME(BBMgr_GBBM3_FSR, 145, "GBBM3 For FSR", BBMgr_GBBM3_FSR);

}  // namespace nandgang
