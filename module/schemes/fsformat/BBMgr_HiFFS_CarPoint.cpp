// HiFFS: the first 456 blocks skip bad ones; from there on the image lies in place, and bad blocks are replaced from
// the top of an RBA of 329 blocks downward. The RBA's first two good blocks each hold its map, in three pages:
//
//    0     0E C7 B3 5D
//    4     the page's number, twice; these and all further fields have 32 bits, little-endian
//   12     up to 120 entries, one for each block of the RBA: its state, or the bad block that it replaces
//   then   16 bytes of 0x00, and the checksum
//   spare  the codes of the first four sectors, at 8, 24, 40 and 56
#include "bbm/ReserveScheme.h"
#include "bbm/pages.h"
#include "bbm/registry.h"
#include "ecc/hamming_3b512.h"
#include "schemes/reports.h"

namespace nandgang {
namespace {

constexpr BlockRange kSkipArea{0, 456};
constexpr u32 kReserveBlocks = 329;
constexpr u32 kMapCopies = 2;

constexpr u32 kEntriesPerPage = 120;
constexpr u32 kMapPages = DivideRoundingUp(kReserveBlocks, kEntriesPerPage);
constexpr u32 kZerosBehindEntries = 16;
constexpr u32 kCodeOffset = 8;

constexpr u32 kFreeEntry = 0x00FFFFFF;
constexpr u32 kMapCopyEntry = 0x00FFFFFC;
constexpr u32 kBadEntry = 0x00FFFFF9;

class BBMgr_HiFFS_CarPoint : public ReserveScheme {
public:
    using ReserveScheme::ReserveScheme;
    ~BBMgr_HiFFS_CarPoint() override { dbgprintf("BBMgr_HiFFS_CarPoint: dtor\n"); }

    void Initialize() override {
        m_max_bad_blocks = kReserveBlocks;
        BadBlockMgr::Initialize();
        PlaceReserveAtTop(kReserveBlocks);
        CheckAreas();
        RequireGeometry(m_img_blocks >= kSkipArea.count + kReserveBlocks, "at least 785 blocks");
        RequireGeometry(PageHoldsSectors(kLargePageSectors) && m_pages_per_block >= kMapPages,
                        "blocks of at least 3 pages of 2048+64 bytes");

        CountUserBlocks();
        Select(MapCopies(), Selection::Program);
        CommitSelection();
        PostCapacity(m_usUBABlkAmount);
    }

    u32 NumBlocksProgGet() override { return MapCopies().End(); }
    u32 NumBlocksReadGet() override { return m_usUBABlkAmount; }

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override {
        if (MapCopies().Contains(logical)) {
            TranslateMapCopy(logical, phys);
        } else if (kSkipArea.Contains(logical)) {
            for (u32 dut : kDuts) phys[dut] = BadBlocks(dut).SkipWithin(logical, kSkipArea);
        } else {
            TranslateReplacing(logical, phys);
        }
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        if (blk < m_usUBABlkAmount) return BadBlockMgr::PageDataGet(blk, page, info);
        if (!MapCopies().Contains(blk)) RaiseError(ERR_INTERNAL, "assert failed: bmp_copy<2 && bmp_copy>=0");

        if (page < kMapPages) {
            dbgprintf("get data for map table block = %u, page = %u\n", blk, page);
            return m_pMapPage.Serve(page);
        }
        for ([[maybe_unused]] u32 dut : kDuts) {
            dbgprintf("get blank page for map table block = %u, page = %u\n", blk, page);
        }
        return ServedPage::Shared(BlankPage());
    }

private:
    // The logical blocks that follow the image's.
    BlockRange MapCopies() const { return {m_usUBABlkAmount, kMapCopies}; }

    void TranslateMapCopy(u32 logical, PhysBlocks& phys) const {
        dbgprintf("block_num = %u\n", logical);
        for (u32 dut : kDuts) {
            phys[dut] = m_MapBlock[dut][logical - MapCopies().first];
            dbgprintf("translated_block_nums = %u\n", phys[dut]);
        }
    }

    void PrepareDevice(u32 dut) override {
        const u32 count = BadBlocks(dut).Count();
        if (count > kReserveBlocks - kMapCopies) {
            FailForSmallReserve(*this, dut, count, dut + 1);
            m_MapBlock[dut].fill(kNoBlock);
            return;
        }
        BMPBufferGenerate(dut);
        for (u32 page = 0; page < kMapPages; ++page) WriteMapPage(m_pMapPage.Fresh(dut, page), page);
    }

    void BMPBufferGenerate(u32 dut) {
        const auto entry_of = [this](u32 block) -> u32& { return m_pRbaMap[block - m_usRBAStartNo]; };
        std::ranges::fill(m_pRbaMap, kFreeEntry);

        BadBlockList& bad_blocks = m_bad_list[dut];
        ReserveAllocator reserve(bad_blocks, Reserve());
        for (u32& block : m_MapBlock[dut]) {
            block = reserve.TakeLowest();
            entry_of(block) = kMapCopyEntry;
        }
        for (BB_LIST_ENTRY& bad : bad_blocks) {
            if (!BlockRange::Between(kSkipArea.End(), m_usRBAStartNo).Contains(bad.block)) continue;
            bad.replacement = reserve.TakeHighest();
            entry_of(bad.replacement) = bad.block;
        }

        // The map knows of a bad block only once it has been in the way.
        for (const BB_LIST_ENTRY& bad : bad_blocks.EntriesIn(Reserve())) {
            if (!reserve.Untouched().Contains(bad.block)) entry_of(bad.block) = kBadEntry;
        }
    }

    void WriteMapPage(Bytes page, u32 number) const {
        PageWriter writer(*this, page);
        writer.Copy({0x0E, 0xC7, 0xB3, 0x5D}).U32(number).U32(number);
        const u32 end = std::min((number + 1) * kEntriesPerPage, kReserveBlocks);
        for (u32 entry = number * kEntriesPerPage; entry < end; ++entry) writer.U32(m_pRbaMap[entry]);
        writer.Fill(0, kZerosBehindEntries);
        writer.U32(Checksum(page));
        SetSpareAreaValues(page);
    }

    // Of the main area but for its last word, with the checksum's own place still erased. Unlike the fields, the
    // words count high byte first.
    u32 Checksum(ConstBytes page) const {
        u32 sum = 0;
        for (u32 offset = 0; offset + 4 < m_mainarea_sz_bytes; offset += 4) sum += LoadBe32(page, offset);
        return sum;
    }

    void SetSpareAreaValues(Bytes page) const {
        WriteSectorCodes(*this, page, {.first_in_spare = kCodeOffset}, EccGen_S);
    }

    PerDut<std::array<u32, kMapCopies>> m_MapBlock{};
    HostArray<u32> m_pRbaMap{Host(), kReserveBlocks};  // of the device being prepared
    DutPages m_pMapPage{*this, kMapPages};
};

}  // namespace

NANDGANG_SCHEME(BBMgr_HiFFS_CarPoint, 79, "HiFFS System For CarPoint", BBMgr_HiFFS_CarPoint);

}  // namespace nandgang
