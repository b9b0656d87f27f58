// Partitions that each choose how they deal with bad blocks. Those of the map styles begin every block with the
// device's bad-block map, from which a device that has been programmed before can be asked for its bad blocks.
#include "bbm/registry.h"
#include "schemes/partition/BbMapTable.h"
#include "schemes/partition/MixedStylePartitions.h"

namespace nandgang {
namespace {

class BBMgr_MixedStyleMPF : public BadBlockMgr {
public:
    explicit BBMgr_MixedStyleMPF(const SchemeArgs& args) : BadBlockMgr(args) {
        dbgprintf("BBMgr_MixedStyleMPF: construct\n");
    }
    ~BBMgr_MixedStyleMPF() override { dbgprintf("BBMgr_MixedStyleMPF: dtor\n"); }

    void Initialize() override;
    int BadBlocksReadNotify() override;

    u32 NumBlocksProgGet() override { return std::min(m_img_blocks, m_dev_blocks); }
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override;
    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override;

    bool BBMDisturbBlankCheck() override {
        return std::ranges::any_of(m_partitions, &MixedStylePartition::StaysInPlace);
    }

    int BB_QueryStyle() override { return m_partitions.FindMap() != nullptr ? BBMARK_TABLE : BBMARK_DEFAULT; }
    int BB_InitialHandleBBMark() override;
    int BB_TableGetNumPages() override { return static_cast<int>(m_BBTablepages); }
    int BB_TableQueryPage(int index, int& blk, int& page) override;
    int BB_TableAnalyzeResult(int index, const PerDut<std::span<const u16>>& bufs) override;
    bool BB_GetBadBlockInfo(Bytes bb_info) override;

private:
    void PostPartitions() const;
    void SelectBlocks();
    void SizeMap();
    void PostMarkLocation() const;

    u32 BadBlocksIn(u32 dut, const MixedStylePartition& partition) const;
    const MixedStylePartition& PartitionOf(u32 logical) const;
    u32 Exchanged(u32 logical) const;
    void Skip_Rev(u32 block, PhysBlocks& phys, u32 end) const;
    ConstBytes MapPage(u32 dut, u32 block, u32 page, ConstBytes image);

    MixedStylePartitions m_partitions;
    DutPages m_table_buf{*this};
    HostArray<u8> m_swap_page{Host(), m_page_sz_bytes};
    HostArray<u8> m_BadBlockInfo_p{Host(), m_dev_blocks, 0, "assert failed: m_BadBlockInfo_p",
                                   UnderOwnName(ERR_INTERNAL)};
    u32 m_BBTablepages = 0;
    u32 m_BBTablepagesPerBlock = 0;
    PerDut<u32> m_pages_found{};  // how many of the map's pages, from the first on, were read intact

    // The logical block that takes its turn with block 0; 0 when there is no exchange.
    u32 m_bbmap_block = 0;
};

void BBMgr_MixedStyleMPF::Initialize() {
    dbgprintf("*******StdNand was built at %s*******************\n", __TIME__);
    BadBlockMgr::Initialize();
    m_partitions = MixedStylePartitions(*this);
    PostPartitions();
    SelectBlocks();
    if (m_dev_word_size == 2) {
        Post(
            "Warning: Mixed style for 16bit device has not been implemented yet. Only support remapping function under "
            "16bit mode.\n");
    }
    SizeMap();
    PostMarkLocation();
}

void BBMgr_MixedStyleMPF::PostPartitions() const {
    for (const MixedStylePartition& partition : m_partitions) {
        Message line("Partition#%u: ", partition.number);
        line.Append("start = 0x%X, end = 0x%X, length = 0x%X, (datafile start = #%u) ", partition.start, partition.end,
                    partition.length, partition.dfstart);
        if (partition.no_padding) line.Append("NO PADDING ");
        line.Append("style = 0x%X, maxBB = #%d [IN BLOCK]\n", partition.style,
                    static_cast<int>(partition.max_bad_blocks));
        Post("%s", line.Text());
    }
    Post("style: 0x00, None; 0x01, skip bb; 0x02, BB map skip; 0x03, BB map none; other, not supportted!\n");
}

void BBMgr_MixedStyleMPF::SelectBlocks() {
    for (u32 logical = 0; logical < NumBlocksProgGet(); ++logical) {
        const MixedStylePartition* partition = m_partitions.FindPartition(logical);
        if (partition == nullptr) {
            Deselect({logical, 1}, Selection::Program);
        } else if (partition->CarriesMap()) {
            dbgprintf("Found BBMAP block, setting program flag for block #%u\n", logical);
            Select({logical, 1}, Selection::Program);
            m_bbmap_block = logical;
        } else if (!partition->IsSupported() && IsSelected(logical)) {
            RaiseError(ERR_ADDRESS, "Partition#%u: style 0x%X is not supported", partition->number, partition->style);
        }
    }
    CommitSelection();

    // The map block cannot take the turn of a block that has none.
    if (!IsSelected(0)) m_bbmap_block = 0;
}

void BBMgr_MixedStyleMPF::SizeMap() {
    const u32 blocks_per_page = BbMapTable::BlocksPerPage(*this);
    m_BBTablepagesPerBlock = DivideRoundingUp(m_dev_blocks, blocks_per_page);
    if (const MixedStylePartition* map = m_partitions.FindMap()) {
        const u32 entries_per_page = BbMapTable::SectorsPerPage(*this) * LinBbtTable::kBlocksPerSector;
        RequireGeometry(entries_per_page >= std::min(blocks_per_page, m_dev_blocks),
                        "16 spare bytes for every 512 bytes of the bad-block map");
        RequireGeometry(m_BBTablepagesPerBlock <= m_pages_per_block, "blocks that hold the whole bad-block map");
        // The signature of a map page takes spare bytes 2 to 5: "Bbt0" or "1tbB".
        RecordMarkRefusalForWriting(8, BbMapTable::FirstSpareNearestErased());
        m_BBTablepages = m_BBTablepagesPerBlock * map->length;
    }
    dbgprintf("m_BBTablepagesPerBlock = #%u, m_BBTablepages = #%u\n", m_BBTablepagesPerBlock, m_BBTablepages);
}

// Where the target keeps its mark: the second spare byte of the last sector. The scan does not use it.
void BBMgr_MixedStyleMPF::PostMarkLocation() const {
    constexpr u32 kBytesFromEnd = 15;
    constexpr u32 kMask = 0xFF00;
    const u32 location = BbMapTable::SectorsPerPage(*this) * kSectorWithSpareBytes - kBytesFromEnd;
    Post("BB Mark Location = #%d, m_bbmarkmask = 0x%X\n", static_cast<int>((location - m_page_size) / m_dev_word_size),
         kMask);
}

int BBMgr_MixedStyleMPF::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify() != 0) return 1;
    for (u32 dut : kDuts) {
        for (const MixedStylePartition& partition : m_partitions) {
            const u32 count = BadBlocksIn(dut, partition);
            if (count <= partition.max_bad_blocks) continue;
            Post("There are too many bad blocks(%u) in partition#%u on DUT%u, only #%u BB allowed\n", count,
                 partition.number, dut, partition.max_bad_blocks);
            if (Host().MisCompare(AlgorithmTypes::BB_SCAN, DutBit(dut), 0, 1) == 0) return 1;
        }
    }
    return 0;
}

u32 BBMgr_MixedStyleMPF::BadBlocksIn(u32 dut, const MixedStylePartition& partition) const {
    const auto belongs = [&](const BB_LIST_ENTRY& bad) { return m_partitions.FindOnDevice(bad.block) == &partition; };
    return static_cast<u32>(std::ranges::count_if(BadBlocks(dut).Entries(), belongs));
}

const MixedStylePartition& BBMgr_MixedStyleMPF::PartitionOf(u32 logical) const {
    const MixedStylePartition* partition = m_partitions.FindPartition(logical);
    if (partition == nullptr) RaiseError(ERR_ADDRESS, "Block %u lies in no partition", logical);
    if (!partition->IsSupported()) {
        RaiseError(ERR_ADDRESS, "Partition %u has the style 0x%X, which is none of 0 to %u", partition->number,
                   partition->style, static_cast<u32>(MixedStylePartition::kMapNone));
    }
    return *partition;
}

// The highest map block is written first, so that a device on which the job breaks off already has its map.
u32 BBMgr_MixedStyleMPF::Exchanged(u32 logical) const {
    if (!IsWritingImage()) return logical;
    if (logical == 0) return m_bbmap_block;
    return logical == m_bbmap_block ? 0 : logical;
}

void BBMgr_MixedStyleMPF::BlockNumTranslate(u32 logical, PhysBlocks& phys) {
    const u32 source = Exchanged(logical);
    // A read asks for every block, the padding included.
    if (m_partitions.FindPartition(source) == nullptr) return phys.fill(kNoBlock);

    const MixedStylePartition& partition = PartitionOf(source);
    const u32 block = partition.DeviceBlock(source);
    if (partition.StaysInPlace()) {
        phys.fill(block);
    } else if (partition.style == MixedStylePartition::kSkip) {
        BlockNumTranslate_Skip(block, phys, partition.start);
    } else {
        Skip_Rev(block, phys, partition.end);
    }
}

// Skips the bad blocks from `end` downward.
void BBMgr_MixedStyleMPF::Skip_Rev(u32 block, PhysBlocks& phys, u32 end) const {
    for (u32 dut : kDuts) {
        phys[dut] = BadBlocks(dut).SkipDown(block, end);
        if (phys[dut] >= m_dev_blocks && IsActive(dut)) RaiseNoPlace(dut, block);
    }
}

ServedPage BBMgr_MixedStyleMPF::PageDataGet(u32 blk, u32 page, ImagePageInfo& info) {
    const u32 source = Exchanged(blk);
    if (source != blk) CopyFromImage(ImageOffset(source, page), m_swap_page);
    const ConstBytes image = source != blk ? ConstBytes(m_swap_page) : ImagePage(blk, page, info);

    const MixedStylePartition& partition = PartitionOf(source);
    const u32 block = partition.DeviceBlock(source);
    const bool is_map_page = partition.CarriesMap() && page * BbMapTable::BlocksPerPage(*this) <= m_dev_blocks;
    ServedPage served = ServedPage::Shared(image);
    for (u32 dut : kDuts) {
        const bool dropped = partition.StaysInPlace() && BadBlocks(dut).Contains(block);
        if (!dropped && !is_map_page) continue;
        served.mode = DATA_MODE_PER_SOCKET;
        served.data[dut] = dropped ? ConstBytes() : MapPage(dut, block, page, image);
    }
    return served;
}

// The map is laid out in the target's byte order, in which a 16-bit word has its low byte first.
ConstBytes BBMgr_MixedStyleMPF::MapPage(u32 dut, u32 block, u32 page, ConstBytes image) {
    const Bytes copy = m_table_buf.CopyOf(dut, image);
    BBMgr_SwapEndian(copy);
    const bool is_main = block == m_dev_blocks - 1;
    BbMapTable(*this, copy, page)
        .Write(is_main ? LinBbtTable::kMainSignature : LinBbtTable::kMirrorSignature, BadBlocks(dut));
    BBMgr_SwapEndian(copy);
    return copy;
}

int BBMgr_MixedStyleMPF::BB_InitialHandleBBMark() {
    m_pages_found = {};
    std::ranges::fill(m_BadBlockInfo_p, 0);
    return 1;
}

int BBMgr_MixedStyleMPF::BB_TableQueryPage(int index, int& blk, int& page) {
    if (static_cast<u32>(index) >= m_BBTablepages) return 0;
    blk = static_cast<int>(m_partitions.FindMap()->FirstDataBlock() + index / m_BBTablepagesPerBlock);
    page = static_cast<int>(index % m_BBTablepagesPerBlock);
    dbgprintf("BBMgr_MixedStyleMPF::BB_TableQueryPage check blk#%d, page#%d(0 based)\n", blk, page);
    return 1;
}

int BBMgr_MixedStyleMPF::BB_TableAnalyzeResult(int index, const PerDut<std::span<const u16>>& bufs) {
    if (static_cast<u32>(index) >= m_BBTablepages) return 0;
    const u32 page = index % m_BBTablepagesPerBlock;
    for (u32 dut : kDuts) {
        if (!IsActive(dut)) continue;
        const Bytes bytes = m_table_buf.FromBusWords(dut, bufs[dut]);
        const bool intact = BbMapTable(*this, bytes, page).Read(dut, m_BadBlockInfo_p);
        if (intact && page == m_pages_found[dut]) ++m_pages_found[dut];
    }
    return 1;
}

bool BBMgr_MixedStyleMPF::BB_GetBadBlockInfo(Bytes bb_info) {
    const auto lacks_map = [this](u32 dut) { return IsActive(dut) && m_pages_found[dut] < m_BBTablepagesPerBlock; };
    if (bb_info.size() < m_dev_blocks || std::ranges::any_of(kDuts, lacks_map)) return false;
    std::ranges::copy(m_BadBlockInfo_p, bb_info.begin());
    return true;
}

}  // namespace

NANDGANG_SCHEME(BBMgr_MixedStyleMPF, 156, "Mixed style Multiple Partition", BBMgr_MixedStyleMPF);

}  // namespace nandgang
