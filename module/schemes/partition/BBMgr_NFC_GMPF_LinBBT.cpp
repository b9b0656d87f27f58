// Partitions behind a flash controller with its own mark and code. In the last partition, page 0 of every block is
// the device's bad-block table.
#include "bbm/registry.h"
#include "schemes/partition/LinBbtTable.h"
#include "schemes/partition/QmpScheme.h"

namespace nandgang {
namespace {

class BBMgr_NFC_GMPF_LinBBT : public QmpScheme {
public:
    using QmpScheme::QmpScheme;
    ~BBMgr_NFC_GMPF_LinBBT() override { dbgprintf("BBMgr_NFC_GMPF_LinBBT: dtor\n"); }

    void Initialize() override {
        InitializeSelectingData();
        UseMark(NfcMarkProgram(*this));

        const u32 last_start = m_partitions[m_partitions.UsedExtent() - 1].start;
        m_bbt_start = last_start != m_partitions[0].start ? last_start : m_dev_blocks;
        if (m_bbt_start < m_dev_blocks) {
            RequireGeometry(m_dev_blocks <= LinBbtTable::kBlocksPerSector, "a device of at most 2048 blocks");
        }
        RequireGeometry(m_page_sz_bytes >= kSectorWithSpareBytes, "pages of at least 528 bytes");
    }

    int FillBadBlocksWithZeros() override { return 1; }

    int BadBlocksReadNotify() override {
        dbgprintf("\nBBMgr_NFC_GMPF_LinBBT::BadBlocksReadNotify()\n");
        CheckBadBlockLimits();
        if (StopRequested() != 0) return 1;

        dbgprintf("\nBBMgr_NFC_GMPF_LinBBT::BadBlocksReadNotify(); Build BBT\n");
        for (u32 dut : kDuts) BuildTable(dut);
        dbgprintf("\nCall:  BBMgr_NFC_GMPF_LinBBT::MapBlocks()\n");
        MapBlocks();
        return 0;
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        if (blk >= NumBlocksProgGet() || page >= m_pages_per_block) RaiseBeyondRange(blk, page);
        if (blk < m_bbt_start || page != 0) return BadBlockMgr::PageDataGet(blk, page, info);
        dbgprintf("\n Location of BBT is Block# %u; page %u\n", blk, page);
        return m_bbt_page.Serve();
    }

private:
    void MapBlocks() override {
        dbgprintf("BBMgr_NFC_GMPF_LinBBT::MapBlocks()\n");
        QmpScheme::MapBlocks();
    }

    // On a 16-bit bus the header's bytes are exchanged, but neither the entries nor the code.
    void BuildTable(u32 dut) {
        const LinBbtTable table(*this, m_bbt_page.Fresh(dut));
        table.WriteHeader(LinBbtTable::kMainSignature);
        BBMgr_SwapEndian(table.Spare(0));
        table.WriteEntries(0, BadBlocks(dut));

        Message line("\n ECC for Socket# %u: ", SocketOfDut(dut));
        for (u8 byte : table.WriteCode(0)) line.Append("%02X ", byte);
        dbgprintf("%s\n", line.Text());
    }

    DutPages m_bbt_page{*this, 1, "No Enough memory allocated\n"};
    u32 m_bbt_start = 0;  // the first logical block that carries the table
};

}  // namespace

NANDGANG_SCHEME(BBMgr_NFC_GMPF_LinBBT, 160, "Multi-Partition w NFC an BBT", BBMgr_NFC_GMPF_LinBBT);

}  // namespace nandgang
