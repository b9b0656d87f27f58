// A Symbian target that boots from an X-Loader. From partition 2 on, everything follows on from what is before it:
//
//   | X-Loader, partition 1 | partitions 2 and 3, skipping | partition 4 | its replacements | table | ... | PIB |
//
// The bad-block table is the image's last block of partition 4, and the partition information block (PIB) is the
// image's last block of all. Both, and the X-Loader's headers, are patched with where things lie on each device.
#include "bbm/registry.h"
#include "ecc/fsmc_ecc.h"
#include "schemes/st_boot.h"

namespace nandgang {
namespace {

constexpr u32 kXLoaderRecords = 5;
constexpr u32 kTableCountAt = 10;
constexpr u32 kMostTableEntries = 127;

struct Partition {
    u32 start = 0;
    u32 end = 0;  // its last block
};

class BBMgr_Symbian : public BadBlockMgr {
public:
    using BadBlockMgr::BadBlockMgr;
    ~BBMgr_Symbian() override { dbgprintf("BBMgr_Symbian: dtor\n"); }

    void Initialize() override;
    int BadBlocksReadNotify() override;

    u32 NumBlocksProgGet() override { return m_dev_blocks; }
    u32 NumBlocksReadGet() override { return TableBlock(); }
    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override;
    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override;

private:
    Partition ReadPartition(u32 number) const;
    void CheckPartitions() const;
    void SelectBlocks() const;

    void BMPBufferGenerate(u32 dut);
    void MapPartition4(u32 dut, u32 first_place);
    void ChooseTableEntries(u32 dut);

    void WriteTable(u32 dut, Bytes page) const;
    void WritePib(u32 dut, Bytes page) const;

    u32 TableBlock() const { return m_partition4.end; }
    u32 PibBlock() const { return m_dev_blocks - 1; }

    Partition m_partition1;
    Partition m_partition2;
    Partition m_partition3;
    Partition m_partition4;
    BlockMap m_block_map{*this};
    PerDut<std::span<const BB_LIST_ENTRY>> m_table_entries;
    DutPages m_patched_pages{*this};
};

void BBMgr_Symbian::Initialize() {
    dbgprintf("Initialize \n");
    m_partition1 = ReadPartition(1);
    m_partition2 = ReadPartition(2);
    m_partition3 = ReadPartition(3);
    m_partition4 = ReadPartition(4);
    BadBlockMgr::Initialize();

    RequireImageFitsDevice();
    RequireImageCoversDevice();
    RequireGeometry(HasFsmcPages(*this) && m_pages_per_block == kStBlockBytes / kFsmcMainBytes,
                    "blocks of 64 pages of 2048+64 bytes");
    CheckPartitions();
}

Partition BBMgr_Symbian::ReadPartition(u32 number) const {
    return {NumberedSetting("Partition %u Start", number), NumberedSetting("Partition %u End", number)};
}

void BBMgr_Symbian::CheckPartitions() const {
    if (m_partition1.end < kXLoaderBlocks.Last()) RaiseError(ERR_CONFIG, "Partition 1 must hold blocks 0 to 3");
    const bool in_order = m_partition1.end < m_partition2.start && m_partition2.start <= m_partition2.end &&
                          m_partition2.end < m_partition3.start && m_partition3.start <= m_partition3.end &&
                          m_partition3.end < m_partition4.start && m_partition4.start < m_partition4.end;
    if (!in_order) RaiseError(ERR_CONFIG, "Partitions are empty, overlap or are out of order");
    if (m_partition4.start != m_partition3.end + 1) RaiseError(ERR_CONFIG, "Partition 4 must follow partition 3");
    if (m_partition4.end >= PibBlock()) RaiseError(ERR_CONFIG, "Partition 4 must end before the last block");
}

int BBMgr_Symbian::BadBlocksReadNotify() {
    dbgprintf("BadBlocksReadNotify \n");
    CheckBadBlockLimits();
    if (StopRequested() == 0) CheckXLoaderBlocks(*this);
    if (StopRequested() == 0) {
        dbgprintf("BMPBufferGenerate \n");
        for (u32 dut : kDuts) BMPBufferGenerate(dut);
    }
    SelectBlocks();
    return StopRequested();
}

void BBMgr_Symbian::SelectBlocks() const {
    Select(kXLoaderBlocks, Selection::Program);
    Select({TableBlock(), 1}, Selection::Program);
    Select({PibBlock(), 1}, Selection::Program);
    Deselect(BlockRange::Between(kXLoaderBlocks.End(), m_partition2.start), Selection::Program);
    Deselect(BlockRange::Between(TableBlock() + 1, PibBlock()), Selection::Program);
    CommitSelection();
}

void BBMgr_Symbian::BMPBufferGenerate(u32 dut) {
    m_block_map.Clear(dut);
    m_table_entries[dut] = {};
    m_block_map.MapInPlace(dut, BlockRange::Inclusive(0, m_partition1.end));
    m_block_map.Set(dut, PibBlock(), BadBlocks(dut).PreviousGood(PibBlock()));

    const BlockRange skipping = BlockRange::Inclusive(m_partition2.start, m_partition3.end);
    if (m_block_map.MapSkipping(dut, skipping, BlockRange::From(skipping.first)) == 0) {
        MapPartition4(dut, m_block_map.Get(dut, m_partition3.end) + 1);
    }
    if (m_block_map.Get(dut, TableBlock()) == kNoBlock) {
        FailDut(dut, "No room for the partitions and their table below the PIB on Skt%u", SocketOfDut(dut));
        return;
    }
    dbgprintf("PIBRBA = %u\n", m_block_map.Get(dut, TableBlock()));
    ChooseTableEntries(dut);
}

// The table has no place when the good blocks below the PIB run out.
void BBMgr_Symbian::MapPartition4(u32 dut, u32 first_place) {
    const BlockRange run{first_place, TableBlock() - m_partition4.start};
    ReserveAllocator behind(BadBlocks(dut), BlockRange::Between(run.End(), m_block_map.Get(dut, PibBlock())));
    for (BB_LIST_ENTRY& bad : m_bad_list[dut]) {
        if (run.Contains(bad.block)) bad.replacement = behind.TakeLowest();
    }
    for (u32 index = 0; index < run.count; ++index) {
        m_block_map.Set(dut, m_partition4.start + index, BadBlocks(dut).Replace(run.first + index));
    }
    m_block_map.Set(dut, TableBlock(), behind.TakeLowest());
}

// Bad blocks that were merely passed over, before or behind partition 4, are listed with replacement 0.
void BBMgr_Symbian::ChooseTableEntries(u32 dut) {
    const BlockRange listed = BlockRange::Between(m_partition4.start, m_block_map.Get(dut, TableBlock()));
    const u32 count = BadBlocks(dut).CountIn(listed);
    if (count > kMostTableEntries) {
        FailDut(dut, "Bad block table is too small for %u blocks on Skt%u", count, SocketOfDut(dut));
        return;
    }
    m_table_entries[dut] = BadBlocks(dut).EntriesIn(listed);
}

void BBMgr_Symbian::BlockNumTranslate(u32 logical, PhysBlocks& phys) {
    if (kXLoaderBlocks.Contains(logical) || logical == PibBlock() ||
        BlockRange::Inclusive(m_partition2.start, TableBlock()).Contains(logical)) {
        m_block_map.Translate(logical, phys);
        return;
    }
    // Blocks that are never programmed all stand for the one below the PIB, unless an erase would lose its mark.
    for (u32 dut : kDuts) {
        dbgprintf("invalid block: %u\n", logical);
        const u32 below_pib = m_block_map.Get(dut, PibBlock()) - 1;
        phys[dut] = BadBlocks(dut).Contains(below_pib) ? kNoBlock : below_pib;
    }
}

ServedPage BBMgr_Symbian::PageDataGet(u32 blk, u32 page, ImagePageInfo& info) {
    const ConstBytes image_page = ImagePage(blk, page, info);
    const bool is_patched = IsXLoaderHeader(blk, page) || (page == 0 && (blk == TableBlock() || blk == PibBlock()));
    if (!is_patched) return ServedPage::Shared(image_page);

    const XLoaderHeader header{
        .named_block = m_partition3.start, .most_records = kXLoaderRecords, .ends_at_empty_record = false};
    return ServeFsmcPatched(*this, m_patched_pages, image_page, [&](u32 dut, Bytes copy) {
        if (blk == TableBlock()) {
            WriteTable(dut, copy);
        } else if (blk == PibBlock()) {
            WritePib(dut, copy);
        } else {
            header.Patch(*this, m_block_map, dut, blk, copy);
        }
    });
}

//   10-11     the number of entries
//   12 + 4k   bad block k
//   14 + 4k   its replacement
void BBMgr_Symbian::WriteTable(u32 dut, Bytes page) const {
    const std::span<const BB_LIST_ENTRY> entries = m_table_entries[dut];
    PageWriter(*this, page).At(kTableCountAt).U16(static_cast<u32>(entries.size())).Pairs(entries);
}

// In blocks, 32 bits each:                         In bytes, 64 bits each, of which the upper 32 are 0:
//   12   start of partition 4                        536   start and length of partition 3
//   20   start and length of partition 3             568   of partition 4, up to and with the table
//   36   of all between partition 3 and the PIB      600   of what lies between the table and the PIB
void BBMgr_Symbian::WritePib(u32 dut, Bytes page) const {
    const auto place = [&](u32 logical) { return m_block_map.Get(dut, logical); };
    const BlockRange third = BlockRange::Inclusive(place(m_partition3.start), place(m_partition3.end));
    const BlockRange fourth = BlockRange::Inclusive(third.End(), place(TableBlock()));
    const BlockRange unused = BlockRange::Between(fourth.End(), place(PibBlock()));

    PageWriter fields(*this, page);
    fields.At(12).U32(fourth.first);
    fields.At(20).U32(third.first).U32(third.count);
    fields.At(36).U32(fourth.first).U32(fourth.count + unused.count);

    const auto write_in_bytes = [&](u32 at, BlockRange blocks) {
        fields.At(at).U32(blocks.first * kStBlockBytes).U32(0).U32(blocks.count * kStBlockBytes).U32(0);
    };
    write_in_bytes(536, third);
    write_in_bytes(568, fourth);
    write_in_bytes(600, unused);
}

}  // namespace

NANDGANG_SCHEME(BBMgr_Symbian, 81, "Symbian File System", BBMgr_Symbian);

}  // namespace nandgang
