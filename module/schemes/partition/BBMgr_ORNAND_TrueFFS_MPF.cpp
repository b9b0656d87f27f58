// Partitions for TrueFFS 6.5.2. The first three start where the job says; each later one is packed behind the one
// before; the two highest good blocks of the last receive the image's two last blocks, whose pages 0 and 1 are
// completed for each device.
//
// Bad-block table, in the higher block. On a 16-bit bus the bytes of each word are exchanged.
//   0                    a bit for each block, cleared for a bad one
//   words of main area   "BBTABLE"
// Partition table, in the lower block. It is never exchanged.
//   0                    "CNAND"
//   60 + 56 (p - 2)      the fields of Units in 32 bits each, little-endian, for the data partitions p from 2 on
#include "bbm/registry.h"
#include "schemes/partition/TopTableScheme.h"

namespace nandgang {
namespace {

constexpr u32 kSearchedBlocks = 16;
constexpr u32 kTablePages = 2;
constexpr std::string_view kBbTableTag = "BBTABLE";
constexpr std::string_view kPpTableTag = "CNAND";

constexpr u32 kFirstRecordedPartition = 2;  // also the last whose start is fixed
constexpr u32 kFirstRecordOffset = 60;
constexpr u32 kRecordStride = 56;
constexpr u32 kRecordBytes = 32;

// The file system counts on 98 in 100 blocks. The rest, less a margin and the bad ones, become transfer units.
constexpr u32 kGuaranteedPercent = 98;
constexpr u32 kMarginBlocks = 10;
constexpr u32 kPartitionsWithShare = 14;

// What tells this failure from others in the host's report.
constexpr u16 kPartitionFullValue = 0x4343;

constexpr u32 RecordOffset(u32 index) {
    return kFirstRecordOffset + (index - kFirstRecordedPartition) * kRecordStride;
}

// A partition as the file system of one device sees it. A unit is a good block.
struct Units {
    u32 total = 0;
    u32 virtual_units = 0;  // those that hold data
    u32 transfer = 0;
    u32 spare = 0;
    u32 quick_mount = 0;
    u32 first_unit = 0;  // the first block behind the quick-mount units
    u32 last_unit = 0;
    u32 first_qmu = 0;  // the partition's first block

    u32 Count() const { return virtual_units + transfer + spare + quick_mount; }
};

class BBMgr_ORNAND_TrueFFS : public TopTableScheme {
public:
    explicit BBMgr_ORNAND_TrueFFS(const SchemeArgs& args) : TopTableScheme(args, kSearchedBlocks) {}

    void Initialize() override;
    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override;
    int BB_InitialHandleBBMark() override;

private:
    // The blocks of the bad-block table and of the partition table.
    struct TableBlocks {
        u32 bb_table;
        u32 pp_table;
    };
    using Extents = std::array<BlockRange, QmpPartitionTable::kEntries>;

    u32 TablePartition() const { return m_max_partitions - 1; }
    Units& UnitsOf(u32 dut, u32 index) { return m_units[dut * QmpPartitionTable::kEntries + index]; }

    void RequireSuitableDevice() const;

    void MapBlocks() override;
    void MapDevice(u32 dut);
    void ResetUnits(u32 dut);
    void UpdateTransferUnits(u32 dut);
    void CheckPartition(u32 dut, u32 index) override;
    BlockRange PlaceUnits(u32 dut, u32 index);
    std::optional<TableBlocks> PlaceTables(u32 dut);
    void UpdatePartitionTables(u32 dut, u32 index, u32 last_block);
    void CheckForOverlap(u32 dut, const Extents& extents, u32 pp_table);
    void FillMap(u32 dut, const Extents& extents, TableBlocks tables);
    void PrintPartitionTable(u32 dut, u32 index);

    ServedPage ServeBbTable(ConstBytes image, u32 page);
    ServedPage ServePpTable(ConstBytes image, u32 page);

    void AnnounceSearch(u32 index) const override;
    bool ReadTable(u32 dut, u32 index, Bytes page) override;
    void HandleOwnMark(u32 dut, u32 index);
    void SpareTableBlock(bool spared);

    u32 m_max_partitions = 0;
    std::array<u32, QmpPartitionTable::kEntries> m_part_attr{};
    HostArray<Units> m_units{Host(), u64{kDutCount} * QmpPartitionTable::kEntries};
    bool m_table_block_spared = false;
};

void BBMgr_ORNAND_TrueFFS::Initialize() {
    Post("BBMgr_ORNAND_TrueFFS was built on %s %s", __DATE__, __TIME__);
    BadBlockMgr::Initialize();
    m_debug = Setting("Debug Messages in Eventlog");

    m_partitions = QmpPartitionTable(*this);
    for (u32 index = 0; index < m_partitions.size(); ++index) {
        m_part_attr[index] = NumberedSetting("QMP Partition %u Attribute", index + 1);
        RequireInOrder(*this, m_partitions, index);
        if (m_partitions[index].Data().count > m_dev_blocks)
            RaiseError(ERR_CONFIG, "Partition Length is invalid value.");
    }
    m_max_partitions = m_partitions.UsedExtent();
    if (m_max_partitions < 2) RaiseError(ERR_CONFIG, "A data partition and the table partition must be in use.");
    if (m_partitions[TablePartition()].end == kNoBlock) {
        RaiseError(ERR_CONFIG, "Partition End Address exceeds device size.");
    }
    RequireSuitableDevice();
    BuildMarkProgram();
}

void BBMgr_ORNAND_TrueFFS::RequireSuitableDevice() const {
    RequireGeometry(m_dev_blocks >= kSearchedBlocks, "a device of at least 16 blocks");
    RequireGeometry(m_dev_blocks <= m_mainarea_sz_bytes * 8, "a page with a bit for every block");
    RequireGeometry(m_page_size + kBbTableTag.size() <= m_page_sz_bytes, "a spare area that holds the table's tag");
    const u32 last_data = TablePartition() - 1;
    RequireGeometry(last_data < kFirstRecordedPartition || RecordOffset(last_data) + kRecordBytes <= m_page_sz_bytes,
                    "a page with a record for every partition");
}

void BBMgr_ORNAND_TrueFFS::MapBlocks() {
    const QmpPartition& tables = m_partitions[TablePartition()];
    Deselect(BlockRange::Between(tables.start, tables.end - 1), Selection::Program);
    CommitSelection();
    for (u32 dut : kDuts) MapDevice(dut);

    if (m_debug == 0) return;
    Post("Skt P StartB EndB Size TotalGU VirtulU TransU SparU QickMUs FirsU LasU FirsQMU BB TBB");
    for (u32 socket = 1; socket <= kDutCount; ++socket) {
        for (u32 index = 0; index < m_max_partitions; ++index) PrintPartitionTable(DutOfSocket(socket), index);
    }
    PostMappedBlocks();
}

void BBMgr_ORNAND_TrueFFS::MapDevice(u32 dut) {
    ResetUnits(dut);
    UpdateTransferUnits(dut);

    Extents extents{};
    u32 last_block = m_partitions[TablePartition()].start;
    for (u32 index = 0; index < TablePartition(); ++index) {
        CheckPartition(dut, index);
        extents[index] = PlaceUnits(dut, index);
        if (extents[index].count != 0) last_block = extents[index].Last();
        UpdatePartitionTables(dut, index, last_block);
    }

    CheckPartition(dut, TablePartition());
    const std::optional<TableBlocks> tables = PlaceTables(dut);
    UpdatePartitionTables(dut, TablePartition(), tables ? tables->pp_table : last_block);
    if (tables) CheckForOverlap(dut, extents, tables->pp_table);
    FillMap(dut, extents, tables.value_or(TableBlocks{kNoBlock, kNoBlock}));
}

// An Attribute has the transfer units in bits 0-7, the spare units in 8-15 and the quick-mount units in 16-23.
void BBMgr_ORNAND_TrueFFS::ResetUnits(u32 dut) {
    for (u32 index = 0; index < m_max_partitions; ++index) {
        const QmpPartition& partition = m_partitions[index];
        const u32 attribute = m_part_attr[index];
        Units& units = UnitsOf(dut, index);
        units = {.virtual_units = partition.length,
                 .transfer = attribute & 0xFF,
                 .spare = attribute >> 8 & 0xFF,
                 .quick_mount = attribute >> 16 & 0xFF,
                 .first_qmu = partition.start};
        units.total = units.Count();
        units.first_unit = partition.start + units.quick_mount;
        units.last_unit = partition.start + units.total - 1;
    }
}

// Each partition gets a share by its size, and the last but one of them what is left over.
void BBMgr_ORNAND_TrueFFS::UpdateTransferUnits(u32 dut) {
    const u32 counted_on = m_dev_blocks * kGuaranteedPercent / 100 - 1;
    const u32 allowance = BlockRange::Between(counted_on + kMarginBlocks, m_dev_blocks).count;
    const u32 bad_blocks = BadBlocks(dut).Count();
    if (bad_blocks > allowance) Post("Too many bad blocks in socket:%u %u", SocketOfDut(dut), bad_blocks);
    const u32 to_share = allowance - std::min(allowance, bad_blocks);

    const u32 sharers = std::min(m_max_partitions, kPartitionsWithShare);
    u32 shared = 0;
    for (u32 index = 0; index < sharers; ++index) {
        Units& units = UnitsOf(dut, index);
        units.transfer = to_share * (units.Count() - units.transfer) / counted_on;
        units.total = units.Count();
        shared += units.transfer;
    }
    // Partitions that claim more than the file system counts on get too much, which is taken back in the same place.
    u32& transfer = UnitsOf(dut, sharers - 2).transfer;
    transfer = std::max(transfer + to_share, shared) - shared;
}

// A partition that is packed, or longer than its place in the image, is limited only by what follows it.
void BBMgr_ORNAND_TrueFFS::CheckPartition(u32 dut, u32 index) {
    const QmpPartition& partition = m_partitions[index];
    const bool packed = index >= kFirstRecordedPartition && index != TablePartition();
    if (packed || partition.length > partition.Size()) return;
    if (!partition.HoldsDataDespite(BadBlocksIn(dut, index))) FailForBadBlocks(dut, index, kPartitionFullValue);
}

// The device blocks, good and bad, over which the partition's units stretch.
BlockRange BBMgr_ORNAND_TrueFFS::PlaceUnits(u32 dut, u32 index) {
    const Units& units = UnitsOf(dut, index);
    const BlockRange logical{m_partitions[index].start, units.Count()};
    if (m_debug > 1 && logical.first != units.first_qmu) {
        Post("Relocating whole Partition Skt: %u P: %u StartP:%5u Map2:%5u EndP:%5u", SocketOfDut(dut), index,
             logical.first, units.first_qmu, logical.Last());
    }
    if (logical.count == 0) return {};
    AssertOnDevice(*this, {.start = logical.first, .end = logical.Last()});
    const u32 last_unit = BadBlocks(dut).Skip(units.first_qmu + logical.count - 1, units.first_qmu);
    return BlockRange::Inclusive(units.first_qmu, last_unit);
}

std::optional<BBMgr_ORNAND_TrueFFS::TableBlocks> BBMgr_ORNAND_TrueFFS::PlaceTables(u32 dut) {
    constexpr u32 kLeastPartitionBlocks = 3;
    const QmpPartition& partition = m_partitions[TablePartition()];
    ReserveAllocator good_blocks(BadBlocks(dut), BlockRange::Inclusive(0, partition.end));
    const TableBlocks tables{good_blocks.TakeHighest(), good_blocks.TakeHighest()};
    if (partition.Size() < kLeastPartitionBlocks || good_blocks.RanOut()) {
        FailForBadBlocks(dut, TablePartition(), kNoTableBlocksValue);
        return std::nullopt;
    }
    if (tables.bb_table != TopBlock()) {
        Post("Mapped socket: %u  BB/PP-table blocks to: %u %u ", SocketOfDut(dut), tables.bb_table, tables.pp_table);
    }
    return tables;
}

void BBMgr_ORNAND_TrueFFS::UpdatePartitionTables(u32 dut, u32 index, u32 last_block) {
    Units& units = UnitsOf(dut, index);
    if (index == TablePartition()) {
        units.first_qmu = units.first_unit = last_block;
        // The last data partition is stretched up to the tables.
        Units& data = UnitsOf(dut, index - 1);
        data.last_unit = last_block - 1;
        data.total = last_block - BadBlocksIn(dut, index - 1) - data.first_qmu;
        data.virtual_units = data.total - data.transfer - data.quick_mount - data.spare;
    } else if (index >= kFirstRecordedPartition) {
        units.last_unit = last_block;
        Units& next = UnitsOf(dut, index + 1);
        next.first_qmu = last_block + 1;
        next.first_unit = next.first_qmu + next.quick_mount;
    }

    for (const BB_LIST_ENTRY& bad : BadBlocks(dut).EntriesIn(BlockRange::From(units.first_qmu))) {
        if (bad.block >= units.first_unit) break;
        ++units.first_unit;
        if (m_debug == 0) continue;
        Post("Allocating blks between QMU & FirstU - Skt:%u, Partition:%u, BadBlock:%u, FirstU:%u", SocketOfDut(dut),
             index, bad.block, units.first_unit);
    }
}

void BBMgr_ORNAND_TrueFFS::CheckForOverlap(u32 dut, const Extents& extents, u32 pp_table) {
    for (u32 index = 0; index < TablePartition() && IsInPlay(dut); ++index) {
        const u32 next_start = index + 1 < TablePartition() ? UnitsOf(dut, index + 1).first_qmu : pp_table;
        if (extents[index].End() > std::min(next_start, pp_table)) FailForBadBlocks(dut, index, kPartitionFullValue);
    }
}

// A block outside the data partitions stays in place if that is free; one behind a partition's units has no place.
void BBMgr_ORNAND_TrueFFS::FillMap(u32 dut, const Extents& extents, TableBlocks tables) {
    for (u32 block = 0; block < m_dev_blocks; ++block) {
        const bool taken = BadBlocks(dut).Contains(block) || block == tables.bb_table || block == tables.pp_table ||
                           std::ranges::any_of(extents, [block](BlockRange units) { return units.Contains(block); });
        m_block_map.Set(dut, block, taken ? kNoBlock : block);
    }
    for (u32 index = 0; index < TablePartition(); ++index) {
        const BlockRange blocks = m_partitions[index].Blocks();
        const u32 units = extents[index].count - BadBlocks(dut).CountIn(extents[index]);
        m_block_map.MapSkipping(dut, {blocks.first, std::max(blocks.count, units)}, extents[index]);
    }
    m_block_map.Set(dut, TopBlock(), tables.bb_table);
    m_block_map.Set(dut, TopBlock() - 1, tables.pp_table);
}

void BBMgr_ORNAND_TrueFFS::PrintPartitionTable(u32 dut, u32 index) {
    const QmpPartition& partition = m_partitions[index];
    const Units& units = UnitsOf(dut, index);
    Post("%3X %1X %4u %4u %4u  %6u  %6u %6u %6u %6u  %5u %5u %5u %4X %x", SocketOfDut(dut), index, partition.start,
         partition.end, partition.length, units.total, units.virtual_units, units.transfer, units.spare,
         units.quick_mount, units.first_unit, units.last_unit, units.first_qmu, BadBlocksIn(dut, index),
         m_max_partitions);
}

ServedPage BBMgr_ORNAND_TrueFFS::PageDataGet(u32 blk, u32 page, ImagePageInfo& info) {
    const ConstBytes image = ImagePage(blk, page, info);
    if (blk + 1 < TopBlock() || page >= kTablePages) return ServedPage::Shared(image);
    return blk == TopBlock() ? ServeBbTable(image, page) : ServePpTable(image, page);
}

ServedPage BBMgr_ORNAND_TrueFFS::ServeBbTable(ConstBytes image, u32 page) {
    if (!PageReader(*this, image).HasText(m_page_size, kBbTableTag)) {
        Post("BBTABLE not found in image.bin - %u", page);
        RaiseError(ERR_DATA, "BBTABLE not found in image.bin");
    }
    return m_page_buf.ServeOverlaid(image, [&](u32 dut, Bytes copy) {
        for (const BB_LIST_ENTRY& bad : BadBlocks(dut)) PageWriter(*this, copy).Bit(bad.block, false);
        BBMgr_SwapEndian(copy);
    });
}

ServedPage BBMgr_ORNAND_TrueFFS::ServePpTable(ConstBytes image, u32 page) {
    if (!PageReader(*this, image).HasText(0, kPpTableTag)) {
        Post("CNAND not found in image.bin - %u", page);
        RaiseError(ERR_DATA, "CNAND-PP-TABLE not found in image.bin");
    }
    return m_page_buf.ServeOverlaid(image, [&](u32 dut, Bytes copy) {
        for (u32 index = kFirstRecordedPartition; index < TablePartition(); ++index) {
            const Units& units = UnitsOf(dut, index);
            PageWriter writer(*this, copy);
            writer.At(RecordOffset(index)).U32(units.total).U32(units.virtual_units).U32(units.transfer);
            writer.U32(units.spare).U32(units.quick_mount).U32(units.first_unit).U32(units.last_unit);
            writer.U32(units.first_qmu);
        }
    });
}

int BBMgr_ORNAND_TrueFFS::BB_InitialHandleBBMark() {
    if (m_table_block_spared) SpareTableBlock(false);
    return TopTableScheme::BB_InitialHandleBBMark();
}

void BBMgr_ORNAND_TrueFFS::AnnounceSearch(u32 index) const {
    if (index == 0) Post("TrueFFS- Searching BBTABLE in device, pageindex:#%u %x", index, m_page_size);
}

bool BBMgr_ORNAND_TrueFFS::ReadTable(u32 dut, u32 index, Bytes page) {
    const PageReader table(*this, page);
    if (!table.HasText(m_page_size, kBbTableTag)) return false;
    if (m_debug > 2) {
        Post("BBTABLE found in device: %u  block: %u  index: %u", SocketOfDut(dut), SearchedBlock(index), index);
    }
    for (u32 block = 0; block < m_dev_blocks; ++block) {
        if (table.Bit(0, block)) continue;
        if (block == SearchedBlock(index)) {
            HandleOwnMark(dut, index);
        } else {
            m_bb_info[block] |= DutBit(dut);
        }
    }
    return true;
}

// A target lists the table's own block to keep it from other uses; that does not make it bad.
void BBMgr_ORNAND_TrueFFS::HandleOwnMark(u32 dut, u32 index) {
    if (m_debug == 0) return;
    const bool spared = m_debug == 1;
    Post(spared ? "BBmark found: s:%u b:%u i:%u, Disabling Erase & Program for BBTABLE block."
                : "BBmark found: s:%u b:%u i:%u, Enabling Erase & Program for BBTABLE block.",
         SocketOfDut(dut), SearchedBlock(index), index);
    SpareTableBlock(spared);
}

void BBMgr_ORNAND_TrueFFS::SpareTableBlock(bool spared) {
    m_table_block_spared = spared;
    if (spared) {
        Deselect({TopBlock(), 1}, Selection::Both);
    } else {
        Select({TopBlock(), 1}, Selection::Both);
    }
    CommitSelection();
}

}  // namespace

NANDGANG_SCHEME(BBMgr_ORNAND_TrueFFS_MPF, 158, "ORNAND TrueFFS 6.5.2", BBMgr_ORNAND_TrueFFS);

}  // namespace nandgang
