// Partitions of which the last, unless the image brings its own tables, holds the device's bad-block table: page 0
// of its highest good block is the main table and that of the next its mirror, two sectors each. A device that
// has been programmed before can be asked for its bad blocks through the main table.
#include <tuple>

#include "bbm/registry.h"
#include "frame/LM_Phapi.h"
#include "schemes/partition/LinBbtTable.h"
#include "schemes/partition/TopTableScheme.h"

namespace nandgang {
namespace {

constexpr u32 kTableSectors = 2;
constexpr u32 kSearchedBlocks = 4;
constexpr const char* kNoMemory = "Malloc is not successful.";

// With the code of a table that lists no bad block, by which the encoder is checked.
struct TableHeader {
    std::string_view signature;
    LinBbtTable::Code code;
};
constexpr TableHeader kMain{LinBbtTable::kMainSignature, {0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB}};
constexpr TableHeader kMirror{LinBbtTable::kMirrorSignature, {0xC8, 0x2B, 0x8B, 0xC6, 0x30, 0x9A, 0xEB, 0x9B, 0x35}};

class BBMgr_MPF_NFC_ECC_BBT : public TopTableScheme {
public:
    explicit BBMgr_MPF_NFC_ECC_BBT(const SchemeArgs& args) : TopTableScheme(args, kSearchedBlocks, kNoMemory) {}

    void Initialize() override;
    int BadBlocksReadNotify() override;
    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override;
    u32 GetPreProgBlock(u32 index, PhysBlocks& phys) override;

private:
    bool WritesTables() const { return m_bbt_enabled == 0; }
    bool IsTablePartition(u32 index) const { return WritesTables() && index + 1 == m_partitions.UsedExtent(); }

    void RequireOrderedTable() const;
    void RequireRoomForTables() const;
    BlockRange ProgrammedBlocks(u32 index) const override;

    void ResetMap(u32 dut) override { m_block_map.MapInPlace(dut, {0, m_dev_blocks}); }
    void MapPartition(u32 dut, u32 index) override;
    void PostPartitions(u32 dut) const;

    void BuildTable(u32 dut, u32 blk, Bytes page);
    void CheckEncoder(const LinBbtTable& table, const TableHeader& header) const;
    void PostEntries(u32 dut, u32 blk, Bytes page) const;
    void PostCode(u32 level, const char* format, const LinBbtTable::Code& code) const;

    void AnnounceSearch(u32 index) const override;
    bool ReadTable(u32 dut, u32 index, Bytes page) override;
    void TakeBadBlock(u32 dut, u32 block, u32 index);

    u32 m_bbt_enabled = 0;
};

void BBMgr_MPF_NFC_ECC_BBT::Initialize() {
    m_bbt_enabled = Setting("BBT Enabled");
    m_debug = Setting("Debug Messages in Eventlog", 1);
    Post("BBMgr_GMPF_NFC_BBT_ECC was built on %s %s    Bbt-P?:%u dbg:%u", __DATE__, __TIME__, m_bbt_enabled, m_debug);
    if (m_bbt_enabled > 1) RaiseError(ERR_CONFIG, "\"BBT Enabled\" must be 0 or 1.");

    BadBlockMgr::Initialize();
    m_partitions = QmpPartitionTable(*this);
    RequireOrderedTable();
    RequireSoundTable();
    RequireGeometry(m_page_sz_bytes >= kSectorWithSpareBytes, "pages of at least 528 bytes");
    if (WritesTables()) RequireRoomForTables();

    Select({0, m_dev_blocks}, Selection::Program);
    DeselectGaps();
    CommitSelection();
    BuildMarkProgram();
}

void BBMgr_MPF_NFC_ECC_BBT::RequireOrderedTable() const {
    for (u32 index = 0; index < m_partitions.size(); ++index) {
        if (m_partitions[index].end != kNoBlock) RequireInOrder(*this, m_partitions, index);
    }
}

void BBMgr_MPF_NFC_ECC_BBT::RequireRoomForTables() const {
    RequireGeometry(m_page_sz_bytes >= kTableSectors * kSectorWithSpareBytes, "pages of at least 1056 bytes");
    RequireGeometry(m_dev_blocks <= kTableSectors * LinBbtTable::kBlocksPerSector, "a device of at most 4096 blocks");
    if (m_partitions[m_partitions.UsedExtent() - 1].end != TopBlock()) {
        RaiseError(ERR_CONFIG, "The last partition holds the BB-table and must end at the last block.");
    }
}

BlockRange BBMgr_MPF_NFC_ECC_BBT::ProgrammedBlocks(u32 index) const {
    const QmpPartition& partition = m_partitions[index];
    return IsTablePartition(index) ? BlockRange{m_dev_blocks - partition.length, partition.length} : partition.Data();
}

int BBMgr_MPF_NFC_ECC_BBT::BadBlocksReadNotify() {
    if (QmpScheme::BadBlocksReadNotify() != 0) return 1;
    for (u32 socket = 1; socket <= kDutCount; ++socket) {
        if (IsActive(DutOfSocket(socket))) PostPartitions(DutOfSocket(socket));
    }
    PostMappedBlocks();
    return 0;
}

void BBMgr_MPF_NFC_ECC_BBT::PostPartitions(u32 dut) const {
    Post("Skt P StartB EndB Size BB");
    for (u32 index = 0; index < m_partitions.size(); ++index) {
        const QmpPartition& partition = m_partitions[index];
        if (!partition.IsUsed()) continue;
        Post("%3X %1X %4u %4u %4u %4u", SocketOfDut(dut), index, partition.start, partition.end, partition.length,
             BadBlocksIn(dut, index));
    }
}

// The table partition skips downward from the top of the device.
void BBMgr_MPF_NFC_ECC_BBT::MapPartition(u32 dut, u32 index) {
    if (!IsTablePartition(index)) return QmpScheme::MapPartition(dut, index);

    const QmpPartition& partition = m_partitions[index];
    if (partition.Size() == 1) FailForBadBlocks(dut, index, kNoTableBlocksValue);
    ReserveAllocator good_blocks(BadBlocks(dut), partition.Blocks());
    for (u32 depth = 0; depth < partition.Size(); ++depth) {
        m_block_map.Set(dut, TopBlock() - depth, good_blocks.TakeHighest());
    }
    const u32 main_table = m_block_map.Get(dut, TopBlock());
    if (main_table < TopBlock()) Post("Mapped socket: %u  BB/PP-table blocks to: %u ", SocketOfDut(dut), main_table);
}

u32 BBMgr_MPF_NFC_ECC_BBT::GetPreProgBlock(u32 index, PhysBlocks& phys) {
    Post("PreProgram (BB-table) Block # %u ", TopBlock());
    return TopTableScheme::GetPreProgBlock(index, phys);
}

ServedPage BBMgr_MPF_NFC_ECC_BBT::PageDataGet(u32 blk, u32 page, ImagePageInfo& info) {
    const ServedPage image = BadBlockMgr::PageDataGet(blk, page, info);
    if (blk + 1 < TopBlock() || page != 0) return image;
    Post("PageDataGet Blk:%u P:%u S:%u BBT-enabled? %X", blk, page, m_page_sz_bytes, m_bbt_enabled);
    if (!WritesTables()) return image;

    return m_page_buf.ServeOverlaid(BlankPage(), [&](u32 dut, Bytes copy) {
        if (IsActive(dut)) BuildTable(dut, blk, copy);
    });
}

// On a 16-bit bus the bytes are exchanged before the codes are computed. That moves the first byte of the header's
// code to byte 518, where the target expects it.
void BBMgr_MPF_NFC_ECC_BBT::BuildTable(u32 dut, u32 blk, Bytes page) {
    const TableHeader& header = blk == TopBlock() ? kMain : kMirror;
    const LinBbtTable table(*this, page);
    table.WriteHeader(header.signature);
    table.StoreCode(0, header.code);
    CheckEncoder(table, header);

    for (u32 sector = 0; sector < kTableSectors; ++sector) table.WriteEntries(sector, BadBlocks(dut));
    if (m_debug >= 2) PostEntries(dut, blk, page);
    BBMgr_SwapEndian(page);
    PostCode(2, "ecc-tbl0Check %X %X %X %X %X %X %X %X %X", table.WriteCode(0));
    PostCode(1, "ecc-tbl1Check %X %X %X %X %X %X %X %X %X", table.WriteCode(1));
    if (m_debug >= 1) Post("Added BB-TABLE in image.bin %u %u %x %x", blk, 0U, table.Spare(0)[0], table.Spare(0)[1]);
}

void BBMgr_MPF_NFC_ECC_BBT::CheckEncoder(const LinBbtTable& table, const TableHeader& header) const {
    const LinBbtTable::Code computed = table.ComputeCode(0);
    PostCode(1, "ecc-SanityChk %X %X %X %X %X %X %X %X %X", computed);
    for (u32 byte = 0; byte < computed.size(); ++byte) {
        if (computed[byte] == header.code[byte]) continue;
        Post("BB-TABLE ECC Calculation Error! %X %X %X ", byte, header.code[byte], computed[byte]);
        RaiseError(ERR_DATA, "Bbt0 Signature has wrong ECC value.");
    }
}

void BBMgr_MPF_NFC_ECC_BBT::PostEntries(u32 dut, u32 blk, Bytes page) const {
    for (const BB_LIST_ENTRY& bad : BadBlocks(dut)) {
        const u32 offset = LinBbtTable(*this, page).OffsetOf(bad.block);
        const u8 mask = static_cast<u8>(~(LinBbtTable::kGood << bad.block % LinBbtTable::kEntriesPerByte * 2));
        Post("Dut: %x Tbl:%x: Adding B.Blk# %4u loc:%4x dat:%2x %2x", dut, blk, bad.block, offset, mask, page[offset]);
    }
}

void BBMgr_MPF_NFC_ECC_BBT::PostCode(u32 level, const char* format, const LinBbtTable::Code& code) const {
    if (m_debug >= level) std::apply([&](auto... bytes) { Post(format, bytes...); }, code);
}

void BBMgr_MPF_NFC_ECC_BBT::AnnounceSearch(u32 index) const {
    if (m_debug >= (index == 0 ? 1U : 3U)) {
        Post("GMPF_NFC_BBT_ECC- Searching BB-tbl pageindex:#%u Blk#:%x Psize:%X", index, SearchedBlock(index),
             m_page_sz_bytes);
    }
}

// Only the main table counts, and its code is not looked at.
bool BBMgr_MPF_NFC_ECC_BBT::ReadTable(u32 dut, u32 index, Bytes page) {
    const LinBbtTable table(*this, page);
    if (m_debug >= 2) {
        Post("GMPF_NFC_BBT_ECC- Hello=>Dut:%u Page:%x indx:%u p_size:%x A_dut:%x dut:%x,%X %x", dut,
             SearchedBlock(index), index, m_page_sz_bytes, theLM_Phapi.ActiveDUTMaskGet(), DutBit(dut),
             table.Spare(0)[0], table.Spare(0)[1]);
    }
    if (!table.HasHeader(kMain.signature)) return false;

    if (m_debug >= 1) Post("BB-Signature found in device: %u  block: %u  index: %u", dut, SearchedBlock(index), index);
    const u32 described = std::min(m_dev_blocks, m_mainarea_sz_bytes * LinBbtTable::kEntriesPerByte);
    for (u32 block = 0; block < described; ++block) {
        if (table.Entry(block) == LinBbtTable::kBad) TakeBadBlock(dut, block, index);
    }
    return true;
}

// A target lists the table's own block to keep it from other uses; that does not make it bad.
void BBMgr_MPF_NFC_ECC_BBT::TakeBadBlock(u32 dut, u32 block, u32 index) {
    if (block != SearchedBlock(index)) {
        m_bb_info[block] |= DutBit(dut);
    } else if (m_debug >= 1) {
        Post("BBmark found: s:%u b:%u i:%u, Enabling Erase & Program for BBTABLE block.", dut, block, index);
        Select({TopBlock(), 1}, Selection::Both);
        CommitSelection();
    }
}

}  // namespace

NANDGANG_SCHEME(BBMgr_MPF_NFC_ECC_BBT, 229, "MPF NFC ECC BBT", BBMgr_MPF_NFC_ECC_BBT);

}  // namespace nandgang
