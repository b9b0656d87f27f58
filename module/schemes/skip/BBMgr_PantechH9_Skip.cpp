// Three partitions on a large-page device, sized in blocks. The first eight pages of block 0 hold the OKNFS system
// block, with a table of the bad blocks that each partition's image skips.
#include "bbm/pages.h"
#include "bbm/registry.h"
#include "ecc/gf_rs10_ecc.h"
#include "schemes/reports.h"
#include "schemes/skip/PantechScheme.h"

namespace nandgang {
namespace {

constexpr std::array<u32, 3> kPartitionEnds{384, 1024, 2047};
constexpr std::array<u32, 3> kMostBlocks{384, 640, 1023};

// The system block. Numbers have 32 bits, little-endian; all else is 0xFF.
//
// offset              content
// 0x0000, 0x3E00      "OKNFS_SYS_FAT_100S" and a zero
// 0x0200-0x0363       kParameters
// 0x0A00 + 0x800 t    partition t: "OKNFS1S0", the number of entries, then 16 times each bad block's number
// 0x11F8 + 0x800 t    "OKNFS1S0"
constexpr u32 kSystemPages = 8;
constexpr char kSignature[] = "OKNFS_SYS_FAT_100S";
constexpr u32 kClosingSignatureOffset = 0x3E00;
constexpr std::string_view kTableSignature = "OKNFS1S0";
constexpr u32 kFirstTableOffset = 0x0A00;
constexpr u32 kTableBytes = 0x800;
constexpr u32 kTableEntries = 507;
constexpr u32 kEntryScale = 16;

struct ParameterRow {
    u32 offset;
    std::array<u32, 3> values;
};

constexpr ParameterRow kParameters[] = {
    {0x0200, {3, 13, 11}},
    {0x0210, {0x00010001, 0x10, 0x17F0}},
    {0x02B4, {0x00010001, 0x1800, 0x2800}},
    {0x0358, {0x00010001, 0x4000, 0x4000}},
};

// A page is stored as four units: a sector and eight bytes of 0xFF with each group of four bytes reversed, then
// their code. On the pages that can carry a bad-block mark, the group that would cover it moves behind sector 0.
constexpr u32 kUnits = kLargePageSectors;
constexpr u32 kUnitBytes = kSectorWithSpareBytes;
constexpr u32 kGroupBytes = 4;
constexpr u32 kMarkPages = 2;
constexpr u32 kMarkOffset = kLargePageBytes;

void shm_gen_ecc520(std::span<u8, kUnitBytes> unit) {
    std::ranges::copy(GfRs10Ecc(unit.first<kGfRs10DataBytes>()), &unit[kGfRs10DataBytes]);
    ReverseGroups(unit.first(kGfRs10DataBytes), kGroupBytes);
}

void DumpPage(u32 dut, ConstBytes page) {
    constexpr u32 kBytesPerLine = 16;
    dbgprintf("\n\n\n SKT num = %u\n\n", dut);
    for (u32 offset = 0; offset < page.size(); offset += kBytesPerLine) {
        Message line("%08X :", offset);
        for (u8 byte : page.subspan(offset, kBytesPerLine)) line.Append("%02X ", byte);
        dbgprintf("\n%s", line.Text());
    }
}

class BBMgr_PantechH9_Skip : public PantechScheme {
public:
    explicit BBMgr_PantechH9_Skip(const SchemeArgs& args) : PantechScheme(args, kPartitionEnds) {}
    ~BBMgr_PantechH9_Skip() override { dbgprintf("BBMgr_PantechH9_Skip: dtor\n"); }

    void Initialize() override {
        m_used_blocks = ReadSizes({m_sBootDMSSSize, m_sData1Size, m_sData2Size}, kMostBlocks);
        if (m_used_blocks[0] == 0) RaiseError(ERR_CONFIG, "'%s' leaves no room for the system block", m_sBootDMSSSize);
        RequireGeometry(m_dev_blocks >= Partition(2).first, "at least 1024 blocks");
        RequireGeometry(m_page_sz_bytes == kUnits * kUnitBytes && m_pages_per_block >= kSystemPages,
                        "at least 8 pages of 2048 + 64 bytes in a block");
        DeselectUnusedBlocks(Selection::Program);
        Select({0, 1}, Selection::Program);
        CommitSelection();
        BadBlockMgr::Initialize();
        dbgprintf("Initialize Function Out\n");
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        const ServedPage from_image = BadBlockMgr::PageDataGet(blk, page, info);
        dbgprintf("PageDataGet Function Out BlockNum = %u, PageNum = %u\n", blk, page);
        if (blk != 0 || page >= kSystemPages) return from_image;
        for (u32 dut : kDuts) DumpPage(dut, m_page_image.Page(dut, page));
        return m_page_image.Serve(page);
    }

private:
    static constexpr const char* m_sBootDMSSSize = "Pantech_Skip: Boot and DMSS Size (in blocks)";
    static constexpr const char* m_sData1Size = "Pantech_Skip: Data 1 Size (in blocks)";
    static constexpr const char* m_sData2Size = "Pantech_Skip: Data 2 Size (in blocks)";

    void PrepareDevice(u32 dut) override {
        PantechScheme::PrepareDevice(dut);
        init_system_block();
        fill_h9_system_parameters();
        MapBlocks(dut);
        gen_nand_system_block_image(dut);
    }

    void init_system_block() { std::ranges::fill(m_system_block, kErasedByte); }

    void fill_h9_system_parameters() {
        PageWriter block(*this, m_system_block);
        block.Text(kSignature).U8(0).At(kClosingSignatureOffset).Text(kSignature).U8(0);
        for (const ParameterRow& row : kParameters) {
            block.At(row.offset);
            for (u32 value : row.values) block.U32(value);
        }
    }

    void MapBlocks(u32 dut) {
        dbgprintf("MapBlocks Function In Socket Count = %u\n", dut);
        WriteTable(dut, 0, Partition(0).ImageBlocks());
        WriteTable(dut, 1, Partition(1).ImageBlocks());
        WriteTable(dut, 2, BlockRange::Between(Partition(2).first, NumBlocksProgGet()));
    }

    void WriteTable(u32 dut, u32 partition, BlockRange image_blocks) {
        const auto skipped = BadBlocks(dut).EntriesIn(Extent(dut, image_blocks));
        const auto count = static_cast<u32>(skipped.size());
        if (count > kTableEntries) {
            FailForSmallReserve(*this, dut, count, SocketOfDut(dut));
            return;
        }

        const u32 offset = kFirstTableOffset + partition * kTableBytes;
        PageWriter table(*this, m_system_block);
        table.At(offset).Text(kTableSignature).U32(count);
        for (const BB_LIST_ENTRY& bad : skipped) {
            dbgprintf("add_bad_block drive = %u, bad_block = %u\n", partition, bad.block);
            table.U32(bad.block * kEntryScale);
        }
        table.At(offset + kTableBytes - static_cast<u32>(kTableSignature.size())).Text(kTableSignature);
    }

    void gen_nand_system_block_image(u32 dut) {
        const PageReader system_block(*this, m_system_block);
        for (u32 page = 0; page < kSystemPages; ++page) {
            PageWriter stored(*this, m_page_image.Fresh(dut, page));
            for (u32 unit = 0; unit < kUnits; ++unit) {
                stored.At(unit * kUnitBytes).Copy(system_block.Sector(page * kLargePageBytes + unit * kSectorBytes));
            }
            if (page < kMarkPages) {
                std::ranges::swap_ranges(stored.Span(kMarkOffset, kGroupBytes), stored.Span(kSectorBytes, kGroupBytes));
            }
            for (u32 unit = 0; unit < kUnits; ++unit) shm_gen_ecc520(stored.Sector<kUnitBytes>(unit * kUnitBytes));
        }
    }

    HostArray<u8> m_system_block{Host(), u64{kSystemPages} * kLargePageBytes};
    DutPages m_page_image{*this, kSystemPages};
};

}  // namespace

NANDGANG_SCHEME(BBMgr_PantechH9_Skip, 118, "Pantech Bad Block Management", BBMgr_PantechH9_Skip);

}  // namespace nandgang
