// Boot code and file system, where the first 64 blocks are an area of their own: 59 blocks of data and five spares.
#include "bbm/registry.h"
#include "schemes/partition/EfsScheme.h"

namespace nandgang {
namespace {

constexpr u32 kHeadBlocks = 64;
constexpr u32 kHeadSpares = 5;

class BBMgr_SB120 : public EfsScheme {
public:
    using EfsScheme::EfsScheme;
    ~BBMgr_SB120() override { dbgprintf("BBMgr_SB120: dtor\n"); }

    void Initialize() override {
        EfsScheme::Initialize();
        RequireGeometry(m_dev_blocks >= kHeadBlocks, "a device of at least 64 blocks");
        if (m_dev_fs_start < kHeadBlocks) RaiseError(ERR_CONFIG, "Device FS start lies within the first 64 blocks.");
        Deselect({kHeadBlocks - kHeadSpares, kHeadSpares}, Selection::Program);
    }

private:
    EfsLimits Limits() const override { return {.padding_for_all_bad_blocks = true, .good_fs_start = true}; }

    // The first block behind the head counts against its spares too.
    bool BootAreaFits(u32 dut) const override {
        return EfsScheme::BootAreaFits(dut) &&
               BadBlocks(dut).CountIn(BlockRange::Inclusive(0, kHeadBlocks)) <= kHeadSpares;
    }

    u32 MapBootArea(u32 dut) override {
        m_block_map.MapSkipping(dut, {0, kHeadBlocks}, BlockRange::From(0));
        m_block_map.MapSkipping(dut, BlockRange::Between(kHeadBlocks, m_boot_size), BlockRange::From(kHeadBlocks));
        return std::max(kHeadBlocks, m_boot_size);
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_SB120, 97, "SB120 TYPE", BBMgr_SB120);

}  // namespace nandgang
