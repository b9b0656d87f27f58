// Skipping, with a list of the bad blocks under a CRC in page 15 of block 0.
#include "bbm/registry.h"
#include "ecc/crc32.h"
#include "schemes/reports.h"
#include "schemes/skip/BlockZeroTableScheme.h"

namespace nandgang {
namespace {

constexpr u32 kTablePage = 15;
constexpr u32 kTableHead = 0xCEFAADBA;
constexpr u32 kTableTail = 0xAFDEFECA;
constexpr u32 kWordBytes = 4;
constexpr u32 kFrameWords = 3;
constexpr BlockRange kEarlyBlocks{0, 4};
constexpr u32 kMostEarlyBadBlocks = 2;

class BBMgr_Skip_PalmOne : public BlockZeroTableScheme {
public:
    using BlockZeroTableScheme::BlockZeroTableScheme;
    ~BBMgr_Skip_PalmOne() override { dbgprintf("BBMgr_Skip_PalmOne: dtor\n"); }

    void Initialize() override {
        // The algorithm has asked before this, and so scans at its own position.
        m_bb_mark_offset = HasLargePages() ? 0 : 5;
        BlockZeroTableScheme::Initialize();
    }

    // Early bad blocks fail a device, but never end the job.
    int BadBlocksReadNotify() override {
        const int result = BadBlockMgr::BadBlocksReadNotify();
        for (u32 dut : kDuts) {
            for (u32 early = BadBlocks(dut).CountIn(kEarlyBlocks); early > kMostEarlyBadBlocks; --early) {
                FailDut(dut, "Too many early bad blocks on Skt%u", dut);
            }
        }
        return result;
    }

private:
    bool HasLargePages() const { return m_page_size == 2048; }
    u32 ListRoom() const { return m_mainarea_sz_bytes / kWordBytes - kFrameWords; }

    PageRange TablePages() override { return {kTablePage}; }
    void PrepareDevice(u32 dut) override { CheckListRoom(*this, dut, ListRoom()); }

    // bytes      content
    // 0-3        CE FA AD BA
    // 4-7        number of bad blocks
    // then       32 bits for each bad block
    // then       AF DE FE CA
    // spare 0-3  CRC of the main area; on large pages at 1-4, behind the bad-block mark
    //
    // Numbers are little-endian.
    void WriteTablePage(u32 dut, u32 /*page*/, Bytes bytes) override {
        const auto entries = BadBlocks(dut).FirstEntries(ListRoom());
        PageWriter table(*this, bytes);
        table.Skip(kWordBytes).U32(BadBlocks(dut).Count());
        for (const BB_LIST_ENTRY& bad : entries) table.U32(bad.block);
        PageWriter(*this, bytes, ByteOrder::Big).U32(kTableHead).At(table.Offset()).U32(kTableTail);

        const u32 crc = calc_crc(bytes.first(m_mainarea_sz_bytes));
        table.At(m_mainarea_sz_bytes + (HasLargePages() ? 1 : 0)).U32(crc);
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Skip_PalmOne, 39, "Skip PalmOne", BBMgr_Skip_PalmOne);

}  // namespace nandgang
