// GBBM2 for XSR 1.3.1: three partitions at fixed places, each with a reserve and control blocks of its own.
//
//   | boot area | image blocks, reserve | image blocks, reserve | image blocks, reserve |
//   0           128 KiB                 32 MiB                  64 MiB                  device end
//
// Logical blocks are device blocks. The first three of a reserve stand for its control blocks; the others hold no data.
#include "bbm/registry.h"
#include "schemes/replacement/Gbbm2Scheme.h"
#include "schemes/reports.h"

namespace nandgang {
namespace {

constexpr u32 kPartitions = 3;
constexpr std::array<u32, kPartitions> kPartitionStartBytes{128 << 10, 32 << 20, 64 << 20};
constexpr u32 kControlBlocks = kGbbm2Places.size();  // of each partition
constexpr u32 kAllControlBlocks = kPartitions * kControlBlocks;

constexpr u32 kPartitionId = 8;
constexpr u32 kPartitionAttribute = 1;

constexpr Gbbm2Format kFormat{.large = {SpareForm::MarkAndCode, kFourSectors}};

// Five blocks in 256, rounded to the nearest, and the control blocks.
constexpr u32 ReserveSize(u32 partition_blocks) {
    return (5 * partition_blocks + 128) / 256 + kControlBlocks;
}

struct Partition {
    BlockRange image;
    BlockRange reserve;
    PerDut<ControlBlocks> control{};

    BlockRange Generated() const { return {reserve.first, kControlBlocks}; }
    BlockRange Unused() const { return BlockRange::Between(Generated().End(), reserve.End()); }
};

class BBMgrXSR131 : public BadBlockMgr {
public:
    using BadBlockMgr::BadBlockMgr;
    ~BBMgrXSR131() override { dbgprintf("BBMgrXSR131: dtor\n"); }

    void Initialize() override;
    int ReportBadBlock(u16 dut_mask, u32 blk) override;

    int BadBlocksReadNotify() override {
        dbgprintf("BBMgrXSR131::Initialize\n");
        return BadBlockMgr::BadBlocksReadNotify();
    }

    u32 NumBlocksProgGet() override { return m_partitions.back().Generated().End(); }
    u32 NumBlocksReadGet() override { return m_partitions.back().reserve.first; }
    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override;
    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override;

    Bytes PageDataGetRead(u32 blk, u32 page, ImagePageInfo& info) override {
        return m_partitions[PartitionOf(blk)].Unused().Contains(blk) ? Bytes{} : ImagePage(blk, page, info);
    }

private:
    void LayOutPartitions();
    void PrepareDevice(u32 dut) override;
    // The first partition whose reserve cannot hold the replacements and control blocks, if one cannot.
    std::optional<u32> CalculateReplacementBlks(u32 dut);
    void PCBBufferGenerate(u32 dut, u32 number);

    // The boot area counts with the first partition.
    u32 PartitionOf(u32 block) const;

    std::array<Partition, kPartitions> m_partitions;
    const Gbbm2SectorWriter m_writer{*this, kFormat};
    ControlPages m_pages{*this, kFormat, kAllControlBlocks};
};

void BBMgrXSR131::Initialize() {
    dbgprintf("BBMgrXSR131::Initialize\n");
    m_pages.RequireKnownGeometry();
    LayOutPartitions();
    m_pages.RecordMarkRefusalForWriting();

    u32 reserved = 0;
    for (const Partition& partition : m_partitions) {
        Select(partition.Generated(), Selection::Program);
        // They stay selected for erasing: as device blocks they hold the LPCB and the replacements.
        Deselect(partition.Unused(), Selection::Program);
        CommitSelection();
        reserved += partition.reserve.count;
    }
    m_max_bad_blocks = std::min(m_max_bad_blocks, reserved);
    BadBlockMgr::Initialize();
    RequireImageFitsDevice();
}

void BBMgrXSR131::LayOutPartitions() {
    const u32 block_bytes = m_mainarea_sz_bytes * m_pages_per_block;
    u32 end = m_dev_blocks;
    for (u32 number = kPartitions; number-- > 0;) {
        const BlockRange blocks = BlockRange::Between(kPartitionStartBytes[number] / block_bytes, end);
        const u32 reserve_size = ReserveSize(blocks.count);
        RequireGeometry(blocks.count > reserve_size, "room for three partitions, the last from 64 MiB on");
        m_partitions[number] = {{blocks.first, blocks.count - reserve_size}, {end - reserve_size, reserve_size}};
        end = blocks.first;
    }
}

// Block 0 is taken for good whatever its marks say.
int BBMgrXSR131::ReportBadBlock(u16 dut_mask, u32 blk) {
    RequireInitialized();
    for (u32 dut : kDuts) {
        if (blk != 0 && HasDut(dut_mask, dut)) m_bad_list[dut].List(blk);
    }
    return 0;
}

void BBMgrXSR131::PrepareDevice(u32 dut) {
    m_pages.Clear(dut);
    // The boot area has no block to spare: skipping one would push its end onto the first partition.
    if (IsInPlay(dut) && BadBlocks(dut).CountIn({0, m_partitions.front().image.first}) != 0) {
        FailDut(dut, "Bad block before the first partition on Skt%u", SocketOfDut(dut));
    }
    if (!IsInPlay(dut) || !CheckMapRoom(*this, dut, kMapEntriesPerSector)) {
        m_bad_list[dut].CutTo(0);  // A failed device must not end the others' job by overflowing a reserve.
    }
    if (const std::optional<u32> overflowing = CalculateReplacementBlks(dut)) {
        FailUnfitDut(dut, "RBA table overflow in partition %u", *overflowing);
        m_bad_list[dut].CutTo(0);
        CalculateReplacementBlks(dut);
    }
    for (u32 number = 0; number < kPartitions; ++number) PCBBufferGenerate(dut, number);
}

std::optional<u32> BBMgrXSR131::CalculateReplacementBlks(u32 dut) {
    std::optional<u32> overflowing;
    for (u32 number = 0; number < kPartitions; ++number) {
        Partition& partition = m_partitions[number];
        const ReserveAreas areas{.locked = {}, .unlocked = partition.image, .reserve = partition.reserve};
        const std::optional<ControlBlocks> control = AllocateReserve(m_bad_list[dut], areas, kGbbm2Places);
        if (control) {
            partition.control[dut] = *control;
        } else if (!overflowing) {
            overflowing = number;
        }
    }
    return overflowing;
}

void BBMgrXSR131::PCBBufferGenerate(u32 dut, u32 number) {
    const Partition& partition = m_partitions[number];
    const ControlBlocks& control = partition.control[dut];
    const u32 rba_start = partition.reserve.first;
    const u32 first_page = rba_start * m_pages_per_block;
    const u32 bottom = number * kControlBlocks + kFirstUpcbBlock;
    const u32 top = number * kControlBlocks + kLpcbBlock;

    // On small pages the two control sectors stand in each other's block; the maps do not move.
    const bool in_own_blocks = m_pages.HasLargePages();
    m_pages.Sectors(dut, in_own_blocks ? top : bottom).pcb =
        m_writer.PcbPage(kLpcbSignature, control[kTop1st], SpareLabel::Address(first_page));
    m_pages.Sectors(dut, in_own_blocks ? bottom : top).pcb = m_writer.PcbPage(
        kUpcbSignature, control[kBottom2nd], SpareLabel::Address((partition.reserve.Last() - 1) * m_pages_per_block));

    const PartInfoEntry entry{kPartitionId, kPartitionAttribute, partition.image.first, partition.image.count};
    m_pages.Sectors(dut, top).info = m_writer.XsrPartiPage({&entry, 1});

    const auto replaced = BadBlocks(dut).EntriesIn(partition.image);
    m_pages.SetMap(dut, bottom, m_writer.BmsPage(replaced, rba_start, SpareLabel::Address(first_page + 2)));
    m_pages.SetMap(dut, top, m_writer.BmsPage({}, rba_start, SpareLabel::NoAddress()));
}

u32 BBMgrXSR131::PartitionOf(u32 block) const {
    for (u32 number = 0; number < kPartitions; ++number) {
        if (block < m_partitions[number].reserve.End()) return number;
    }
    RaiseError(ERR_ADDRESS, "Block %u lies beyond the reserve of the last partition", block);
}

void BBMgrXSR131::BlockNumTranslate(u32 logical, PhysBlocks& phys) {
    const Partition& partition = m_partitions[PartitionOf(logical)];
    for (u32 dut : kDuts) {
        if (partition.Generated().Contains(logical)) {
            phys[dut] = partition.control[dut][kGbbm2Places[logical - partition.reserve.first]];
        } else if (partition.Unused().Contains(logical)) {
            // An erase must spare a bad block's mark.
            phys[dut] = BadBlocks(dut).Contains(logical) ? kNoBlock : logical;
        } else {
            phys[dut] = BadBlocks(dut).Replace(logical);
        }
    }
}

ServedPage BBMgrXSR131::PageDataGet(u32 blk, u32 page, ImagePageInfo& info) {
    if (page > m_pages_per_block) RaiseBeyondRange(blk, page);
    const u32 number = PartitionOf(blk);
    const Partition& partition = m_partitions[number];
    if (blk < partition.reserve.first) return BadBlockMgr::PageDataGet(blk, page, info);
    if (partition.Unused().Contains(blk)) return ServedPage::Nothing();
    return m_pages.Serve(number * kControlBlocks + blk - partition.reserve.first, page);
}

}  // namespace

NANDGANG_SCHEME(BBMgr_XSR131_partitions, 75, "Samsung GBBM2 with 3 partition", BBMgrXSR131);

}  // namespace nandgang
