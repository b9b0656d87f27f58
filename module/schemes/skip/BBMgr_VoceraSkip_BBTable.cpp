// Skipping with an allowance of its own, and with up to 16 bad blocks listed in the image's page 63 of block 0.
#include "bbm/registry.h"
#include "schemes/skip/BlockZeroTableScheme.h"

namespace nandgang {
namespace {

constexpr u32 kTablePage = 63;
constexpr u32 kSlots = 16;
constexpr u32 kTableBytes = 2 * kSlots;

class BBMgr_VoceraSkip_BBTable : public BlockZeroTableScheme {
public:
    using BlockZeroTableScheme::BlockZeroTableScheme;
    ~BBMgr_VoceraSkip_BBTable() override { dbgprintf("BBMgr_VoceraSkip_BBTable: dtor\n"); }

    void Initialize() override {
        BlockZeroTableScheme::Initialize();
        m_max_handle_bad = Setting(m_max_handle_name, kSlots);
        if (m_max_handle_bad >= m_dev_blocks) {
            RaiseError(ERR_CONFIG, "'%s' leaves no room for the image", m_max_handle_name);
        }
    }

    u32 NumBlocksProgGet() override { return std::min(m_img_blocks, m_dev_blocks - m_max_handle_bad); }

private:
    static constexpr const char* m_max_handle_name = "Max Bad Block Allowed in Handle Blocks";

    PageRange TablePages() override { return {kTablePage}; }
    bool KeepsImageData(u32 /*page*/) const override { return true; }

    void PrepareDevice(u32 dut) override {
        if (BadBlocks(dut).Count() <= m_max_handle_bad) return;
        m_bad_list[dut].CutTo(m_max_handle_bad);
        FailDut(dut, "Found too many bad blocks, on skt %u, max allowed is %u \n", SocketOfDut(dut), m_max_handle_bad);
    }

    // The main area ends with 16 big-endian 16-bit slots, 0xFFFF where there is no bad block to name.
    void WriteTablePage(u32 dut, u32 /*page*/, Bytes bytes) override {
        const u32 start = m_mainarea_sz_bytes - kTableBytes;
        PageWriter table(*this, bytes, ByteOrder::Big);
        table.At(start).Fill(kErasedByte, kTableBytes);
        table.At(start).Blocks(BadBlocks(dut).FirstEntries(kSlots));
    }

    u32 m_max_handle_bad = kSlots;
};

}  // namespace

NANDGANG_SCHEME(BBMgr_VoceraSkip_BBTable, 90, "Vocera Skip with BB Table", BBMgr_VoceraSkip_BBTable);

}  // namespace nandgang
