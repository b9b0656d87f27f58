// Skipping around two table blocks, the first good ones from 56 on. They are logical blocks 56 and 57; the first
// gets a table with an entry for every block of the device, the second whatever the image has for it.
#include "bbm/BBMgr_Skip.h"
#include "bbm/registry.h"
#include "schemes/skip/mtd_spare.h"

namespace nandgang {
namespace {

constexpr BlockRange kCopies{56, 2};
constexpr BlockRange kTableWindow{56, 4};

// The table runs through the main areas of its block, and is 0x00 but for:
//
// bytes       content
// 0-3         "IBT0"
// 8           0x01
// 12 + 4b     0xFF if block b is bad
// 12 + 4b + 2 0xFF if it holds the first copy
// 12 + 4b + 3 0xFF if it holds the second
//
// The spare areas have the MTD codes.
constexpr u32 kVersionOffset = 8;
constexpr u32 kHeaderBytes = 12;
constexpr u32 kEntryBytes = 4;
enum class EntryFlag : u32 { Bad = 0, FirstCopy = 2, SecondCopy = 3 };

class BBMgr_Skip_LinuxFS : public BBMgr_Skip {
public:
    using BBMgr_Skip::BBMgr_Skip;
    ~BBMgr_Skip_LinuxFS() override { dbgprintf("BBMgr_Skip_LinuxFS: dtor\n"); }

    void Initialize() override {
        BadBlockMgr::Initialize();
        RequireGeometry(GuaranteedGoodBlocks() >= kCopies.End(), "at least 58 good blocks");
    }

    u32 NumBlocksProgGet() override { return GuaranteedGoodBlocks(); }

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override {
        for (u32 dut : kDuts) phys[dut] = PlaceOf(dut, logical);
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        return blk == kCopies.first ? m_ibt_block.Serve(page) : BadBlockMgr::PageDataGet(blk, page, info);
    }

private:
    u32 PlaceOf(u32 dut, u32 logical) const {
        const BadBlockList& bad_blocks = BadBlocks(dut);
        if (kCopies.Contains(logical)) return bad_blocks.Skip(logical, kCopies.first);

        // No good block lies between the copies, so the rest of the image steps over both at once.
        const u32 position = logical < kCopies.first ? logical : logical - kCopies.count;
        const u32 place = bad_blocks.Skip(position);
        return place < kCopies.first ? place : bad_blocks.Skip(position + kCopies.count);
    }

    void PrepareDevice(u32 dut) override {
        const u32 entries = (m_pages_per_block * m_mainarea_sz_bytes - kHeaderBytes) / kEntryBytes;
        if (!kTableWindow.Contains(PlaceOf(dut, kCopies.Last()))) {
            FailDut(dut, "Area for Map Table is bad, too many bad blocks on DUT%u \n", dut + 1);
        } else if (BadBlocks(dut).CountIn(BlockRange::From(entries)) != 0) {
            FailDut(dut, "The table has no entry for a bad block above %u on Skt%u", entries - 1, SocketOfDut(dut));
        } else {
            BuildTable(dut);
        }
    }

    void BuildTable(u32 dut) {
        for (u32 page = 0; page < m_pages_per_block; ++page) {
            PageWriter(*this, m_ibt_block.Fresh(dut, page)).Fill(0, m_mainarea_sz_bytes);
        }
        PageWriter(*this, m_ibt_block.Page(dut)).Text("IBT0").At(kVersionOffset).U8(1);
        for (const BB_LIST_ENTRY& bad : BadBlocks(dut)) SetFlag(dut, bad.block, EntryFlag::Bad);
        SetFlag(dut, PlaceOf(dut, kCopies.first), EntryFlag::FirstCopy);
        SetFlag(dut, PlaceOf(dut, kCopies.Last()), EntryFlag::SecondCopy);
        // The MTD codes begin the spare area, over the mark of a 16-bit small page. They depend on the table, and
        // the algorithm's image check, if the job has it on, refuses a table page on a mark page whose code reads
        // as a mark.
        for (u32 page = 0; page < m_pages_per_block; ++page) WriteMtdSpare(*this, m_ibt_block.Page(dut, page));
    }

    void SetFlag(u32 dut, u32 block, EntryFlag flag) {
        const u32 offset = kHeaderBytes + block * kEntryBytes + static_cast<u32>(flag);
        m_ibt_block.Page(dut, offset / m_mainarea_sz_bytes)[offset % m_mainarea_sz_bytes] = 0xFF;
    }

    DutPages m_ibt_block{*this, m_pages_per_block};
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Skip_LinuxFS, 13, "Skip LinuxFS", BBMgr_Skip_LinuxFS);

}  // namespace nandgang
