// Skipping, with a list of up to 40 bad blocks under a CRC in page 31 of block 0.
#include "bbm/registry.h"
#include "ecc/crc16.h"
#include "schemes/skip/BlockZeroTableScheme.h"

namespace nandgang {
namespace {

constexpr u32 kTablePage = 31;
constexpr u32 kSlots = 40;
constexpr u32 kCrcOffset = 88;
constexpr u16 kCrcStart = 0xFFFF;

class BBMgr_makeBBtable_Skip : public BlockZeroTableScheme {
public:
    using BlockZeroTableScheme::BlockZeroTableScheme;
    ~BBMgr_makeBBtable_Skip() override { dbgprintf("BBMgr_makeBBtable_Skip: dtor\n"); }

private:
    static constexpr const char* m_tableSig = "XBLKS";

    PageRange TablePages() override { return {kTablePage}; }

    // bytes  content
    // 0-5    "XBLKS", 0x00
    // 6-7    number of bad blocks
    // 8-87   the first 40 of them, filled up with 0x0000
    // 88-89  CRC-16/MCRF4XX of the above
    //
    // Numbers are little-endian.
    void WriteTablePage(u32 dut, u32 /*page*/, Bytes bytes) override {
        PageWriter table(*this, bytes);
        table.Fill(0, kCrcOffset).At(0);
        table.Text(m_tableSig).U8(0).U16(BadBlocks(dut).Count()).Blocks(BadBlocks(dut).FirstEntries(kSlots));
        const u16 crc = MTH_crc16_blk_update(table.Span(0, kCrcOffset), kCrcStart, MTH_crc_opt_type::Reflected);
        table.At(kCrcOffset).U16(crc);
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_makeBBtable_skip, 48, "make BBtable and skip", BBMgr_makeBBtable_Skip);

}  // namespace nandgang
