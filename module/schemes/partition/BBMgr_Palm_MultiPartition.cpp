// Boot code, tokens and the OS image, each skipping its own bad blocks. The first two end in a reserve that
// absorbs them and is not programmed.
#include "bbm/BBMgr_Skip.h"
#include "bbm/registry.h"

namespace nandgang {
namespace {

// Two start blocks split the device into three ranges. Initialize reads and checks that layout,
// PrepareDevice fails a device whose bad blocks outnumber a reserve, and BlockNumTranslate skips
// from the start of whichever range holds the block.
class BBMgr_PalmMP : public SkipScheme {
public:
    explicit BBMgr_PalmMP(const SchemeArgs& args) : SkipScheme(args) { dbgprintf("BBMgr_PalmMP: contruct\n"); }
    ~BBMgr_PalmMP() override { dbgprintf("BBMgr_PalmMP: dtor\n"); }

    void Initialize() override;
    u32 NumBlocksProgGet() override;
    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override;

private:
    // The last blocks before the tokens partition: with a tokens start of 20 and a maximum of 4,
    // blocks 16 to 19.
    BlockRange BootReserve() const { return {m_dwTokensPhyStartBlock - m_dwBootCodeMaxBB, m_dwBootCodeMaxBB}; }
    BlockRange TokensReserve() const { return {m_dwOSImagePhyStartBlock - m_dwTokensMaxBB, m_dwTokensMaxBB}; }

    void RequireSoundLayout() const;
    void PrepareDevice(u32 dut) override;
    u32 HighestBlockGoodOnAll();

    // Both the size of the boot reserve and the highest bad block count that PrepareDevice accepts
    // there.
    u32 m_dwBootCodeMaxBB = 0;
    u32 m_dwTokensMaxBB = 0;
    u32 m_dwTokensPhyStartBlock = 0;
    u32 m_dwOSImagePhyStartBlock = 0;
};

void BBMgr_PalmMP::Initialize() {
    BadBlockMgr::Initialize();
    m_dwBootCodeMaxBB =
        RequiredSetting("PMP: BootCode Parition MaxBB", "Missed Special Feature 'PMP: BootCode Parition MaxBB'");
    m_dwTokensMaxBB =
        RequiredSetting("PMP: Tokens Parition MaxBB", "Missed Special Feature 'PMP: Tokens Parition MaxBB'");
    m_dwTokensPhyStartBlock = RequiredSetting("PMP: Tokens Parition Physical Block starts",
                                              "Missed PMP: Tokens Parition Physical Block starts'");
    m_dwOSImagePhyStartBlock = RequiredSetting("PMP: OS Image Parition Physical Block starts",
                                               "Missed PMP: OS Image Parition Physical Block starts'");
    // Has to precede the use of the reserves, whose first blocks come from unsigned subtractions
    // that would wrap on a bad layout.
    RequireSoundLayout();

    Deselect(BootReserve(), Selection::Program);
    Deselect(TokensReserve(), Selection::Program);
    CommitSelection();
    dbgprintf("BBMgr_PalmMP::Initialize ()\n");
    dbgprintf("BCPMAXBB=#%u, TPMAXBB=#%u,TPBS=#%u,OPBS=#%u\n", m_dwBootCodeMaxBB, m_dwTokensMaxBB,
              m_dwTokensPhyStartBlock, m_dwOSImagePhyStartBlock);
}

void BBMgr_PalmMP::RequireSoundLayout() const {
    if (m_dwTokensPhyStartBlock < m_dwBootCodeMaxBB) {
        RaiseError(ERR_CONFIG, "ERROR: m_dwBootCodeMaxBB>m_dwTokensPhyStartBlock");
    }
    // Equality fails too, so at least one tokens block lies outside the reserve. The boot check
    // above accepts equality, which makes the whole boot partition reserve.
    if (BlockRange::Between(m_dwTokensPhyStartBlock, m_dwOSImagePhyStartBlock).count <= m_dwTokensMaxBB) {
        RaiseError(ERR_CONFIG, "ERROR: m_dwTokensMaxBB>=m_dwOSImagePhyStartBlock-m_dwTokensPhyStartBlock");
    }
    if (m_dwOSImagePhyStartBlock >= m_dev_blocks) RaiseError(ERR_CONFIG, "OS image start exceeds device size.");
}

// The bad blocks that the two reserves absorb do not shorten the OS image.
u32 BBMgr_PalmMP::NumBlocksProgGet() {
    return std::min(m_img_blocks, GuaranteedGoodBlocks() + m_dwTokensMaxBB + m_dwBootCodeMaxBB);
}

// A bad block at the start of a partition counts against the partition before it too.
void BBMgr_PalmMP::PrepareDevice(u32 dut) {
    const u32 in_boot = BadBlocks(dut).CountIn(BlockRange::Inclusive(0, m_dwTokensPhyStartBlock));
    const u32 in_tokens =
        BadBlocks(dut).CountIn(BlockRange::Inclusive(m_dwTokensPhyStartBlock, m_dwOSImagePhyStartBlock));
    // Up to this limit, skipping keeps boot data within its partition: with blocks 16 to 19 in
    // reserve, block 15 moves by at most four, to 19.
    if (in_boot > m_dwBootCodeMaxBB) {
        FailDut(dut, "There are too many bad blocks#%u in bootcode partition on DUT%u \n", in_boot, dut);
    } else if (in_tokens > m_dwTokensMaxBB) {
        FailDut(dut, "There are too many bad blocks#%u in tokens partition on DUT%u \n", in_tokens, dut);
    }
}

void BBMgr_PalmMP::BlockNumTranslate(u32 logical, PhysBlocks& phys) {
    if (BootReserve().Contains(logical) || TokensReserve().Contains(logical)) {
        // One block number goes to all devices at once, so it has to be good on each of them.
        phys.fill(HighestBlockGoodOnAll());
    } else if (logical < m_dwTokensPhyStartBlock) {
        BlockNumTranslate_Skip(logical, phys, 0);
    } else if (logical < m_dwOSImagePhyStartBlock) {
        BlockNumTranslate_Skip(logical, phys, m_dwTokensPhyStartBlock);
    } else {
        BlockNumTranslate_Skip(logical, phys, m_dwOSImagePhyStartBlock);
    }
}

// What a read or an erase gets in place of a reserve block.
u32 BBMgr_PalmMP::HighestBlockGoodOnAll() {
    // Tries m_dev_blocks - 1 first and NumBlocksProgGet() last: with 1024 and 1000, blocks 1023
    // down to 1000. If the two are equal, no block is tried and the error below is raised.
    for (u32 block = m_dev_blocks; block-- > NumBlocksProgGet();) {
        const auto lists_block = [block](const BadBlockList& list) { return list.Contains(block); };
        if (std::ranges::none_of(m_bad_list, lists_block)) return block;
    }
    // The function has no value to return here, so it relies on RaiseError not coming back.
    RaiseError(ERR_CONFIG, "Too many BadBlocks ERROR: Please use another chip to load!");
}

}  // namespace

NANDGANG_SCHEME(BBMgr_Palm_MultiPartition, 93, "Palm MultiPartition", BBMgr_PalmMP);

}  // namespace nandgang
