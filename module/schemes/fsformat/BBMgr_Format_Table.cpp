// Block Map Format: the image lies in place below an RBA of 35 blocks per 1024, and the first pages of block 0 hold
// a remap table, 512 bytes of it in each and 0x00 in all that it leaves free. The table is little-endian:
//
//   2 bytes per user block   the physical block that holds it
//   1 byte per RBA block     its status
//   0xFF                     up to a multiple of four bytes
//   4 + 4 bytes              checksums A and B
#include "bbm/registry.h"
#include "ecc/remap_table_ecc.h"
#include "schemes/fsformat/FsMapScheme.h"
#include "schemes/reports.h"

namespace nandgang {
namespace {

constexpr u32 kSmallDeviceBlocks = 2048;
constexpr u32 kLargeDeviceBlocks = 8192;
constexpr u32 kZoneBlocks = 1024;
constexpr u32 kReserveBlocksPerZone = 35;
constexpr u32 kChecksumBytes = 8;

enum RbaStatus : u8 { kBadBlock = 0, kReplacement = 1, kFree = 2 };

class Checksums {
public:
    void AddRemapEntry(u16 block) { Add(block * 0x00010001U); }
    void AddStatus(u8 status) { Add(status * 0x00010101U); }
    void WriteTo(PageWriter& table) const { table.U32(m_sum).U32(m_shifted_xor); }

private:
    static constexpr u32 kFirstShift = 7;

    void Add(u32 word) {
        m_sum += word;
        m_shifted_xor ^= word << m_shift;
        m_shift = m_shift > 1 ? m_shift - 1 : kFirstShift;
    }

    u32 m_sum = 0;
    u32 m_shifted_xor = 0x12345678;
    u32 m_shift = kFirstShift;
};

class BBMgr_Format_Table : public FsMapScheme {
public:
    using FsMapScheme::FsMapScheme;
    ~BBMgr_Format_Table() override { dbgprintf("BBMgr_Format_Table: dtor\n"); }

    void Initialize() override {
        dbgprintf("Initialize \n");
        PlaceReserveAtTop(m_dev_blocks / kZoneBlocks * kReserveBlocksPerZone);
        CheckGeometry();
        InitializeWithMapBlocks(1);
        for (HostArray<u8>& table : m_tables) {
            table = HostArray<u8>(Host(), TablePages() * kSectorBytes, 0, kNoMapMemory, UnderOwnName(ERR_CONFIG));
        }
        RequireImageFitsDevice();
        PostUserBlocks(*this, UserBlocks());
    }

    // The blocks of the RBA are kept out of programming by the selection, which a read does not consult.
    u32 NumBlocksProgGet() override { return std::min(m_img_blocks, m_dev_blocks); }
    u32 NumBlocksReadGet() override { return std::min(m_img_blocks, UserBlocks()); }

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override {
        FsMapScheme::BlockNumTranslate(logical, phys);
        for (u32 block : phys) {
            if (block == kNoBlock) dbgprintf("invalid block: %u\n", logical);
        }
    }

    int BadBlocksReadNotify() override {
        Select({0, 1}, Selection::Program);
        Deselect(Reserve(), Selection::Program);
        return PrepareDevicesThatFitReserve();
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        if (blk != 0 || page >= TablePages()) return BadBlockMgr::PageDataGet(blk, page, info);
        for (u32 dut : kDuts) {
            PageWriter writer(*this, m_table_page.Page(dut));
            writer.Fill(0, m_page_sz_bytes).At(0).Copy(PageReader(*this, m_tables[dut]).Sector(page * kSectorBytes));
            CalculateSpareData(writer);
        }
        return m_table_page.Serve();
    }

private:
    u32 ChecksumOffset() const { return DivideRoundingUp(2 * UserBlocks() + m_usRBABlkAmount, 4U) * 4; }
    u32 TablePages() const { return DivideRoundingUp(ChecksumOffset() + kChecksumBytes, kSectorBytes); }

    void CheckGeometry() const {
        const bool small_pages = m_mainarea_sz_bytes == kSectorBytes;
        RequireGeometry(m_dev_blocks == kSmallDeviceBlocks || (m_dev_blocks == kLargeDeviceBlocks && small_pages),
                        "2048 blocks, or 8192 blocks of 512-byte pages");
        RequireSectorWithSpare();
        RequireGeometry(TablePages() <= m_pages_per_block, "a remap table that fits one block");
    }

    void BMPBufferGenerate(u32 dut) override {
        if (dut == 0) dbgprintf("BMPBufferGenerate \n");
        CheckMapBlock(dut);
        const Bytes table = m_tables[dut];
        std::ranges::fill(table, 0);
        if (!FitsReserve(dut)) return;

        PageWriter writer(*this, table);
        for (u32 block = 0; block < UserBlocks(); ++block) writer.U16(BadBlocks(dut).Replace(block));
        WriteRbaStatus(dut, writer.Span(writer.Offset(), m_usRBABlkAmount));
        GenerateRemapTableChecksum(table);
    }

    void WriteRbaStatus(u32 dut, Bytes status) const {
        const BadBlockList& bad_blocks = BadBlocks(dut);
        std::ranges::fill(status, kFree);
        for (const BB_LIST_ENTRY& bad : bad_blocks.EntriesIn(Reserve())) status[bad.block - m_usRBAStartNo] = kBadBlock;
        for (const BB_LIST_ENTRY& bad : bad_blocks) {
            if (!Reserve().Contains(bad.replacement)) break;
            const u32 index = bad.replacement - m_usRBAStartNo;
            if (bad.block < m_usRBAStartNo) status[index] = kReplacement;
            dbgprintf("m_wRBAMps[%u][%u] = %X\n", dut, index, status[index]);
        }
    }

    void GenerateRemapTableChecksum(Bytes table) const {
        const PageReader reader(*this, table);
        const u32 status_offset = 2 * UserBlocks();
        const u32 status_end = status_offset + m_usRBABlkAmount;

        Checksums checksums;
        for (u32 offset = 0; offset < status_offset; offset += 2) checksums.AddRemapEntry(reader.U16(offset));
        for (u8 status : reader.Span(status_offset, m_usRBABlkAmount)) checksums.AddStatus(status);
        checksums.WriteTo(PageWriter(*this, table).At(status_end).Fill(kErasedByte, ChecksumOffset() - status_end));
    }

    //   0   FF FF FF FF    4   the code of the page's first 512 bytes
    //   8   FF FF FF F0   12   the code of that code   14   FF FC
    // On an 8-bit page of 512 bytes the code covers the mark. It depends on the table, and the algorithm's image
    // check, if the job has it on, refuses a table page on a mark page whose code reads as a mark.
    void CalculateSpareData(PageWriter& page) const {
        const EccCode<4> code = Make4BYTEECC(page.Sector());
        page.At(m_mainarea_sz_bytes).Fill(kErasedByte, 4).Copy(code);
        page.Copy({0xFF, 0xFF, 0xFF, 0xF0}).Copy(Make2BYTEECC(code)).Copy({0xFF, 0xFC});
    }

    PerDut<HostArray<u8>> m_tables;
    DutPages m_table_page{*this, 1, kNoMapMemory};
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Format_Table, 62, "Block Map Format", BBMgr_Format_Table);

}  // namespace nandgang
