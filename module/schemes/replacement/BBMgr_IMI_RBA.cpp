// Replacements are taken downward from the reserve's "start", which is its highest block. The relocation table takes
// the place of the last page of block 0, with its code in the last 16 bytes of that page.
#include "bbm/registry.h"
#include "ecc/hamming_6b512w.h"
#include "schemes/RelocTablePage.h"
#include "schemes/replacement/RbaBmpPage.h"
#include "schemes/replacement/RbaScheme.h"

namespace nandgang {
namespace {

constexpr u32 kLargestReserve = 126;

class BBMgrImiRBA : public RbaScheme {
public:
    explicit BBMgrImiRBA(const SchemeArgs& args) : RbaScheme(args) {}
    ~BBMgrImiRBA() override { dbgprintf("BBMgrImiRBA: dtor\n"); }

    void Initialize() override {
        m_max_bad_blocks = SFValueGetPrivate(m_spec_func_RBA_size);
        BadBlockMgr::Initialize();
        ReadReserveSettings();
        PostUserArea();
        RequireImageFitsDevice();
        if (m_usRBABlkAmount > kLargestReserve) RaiseError(ERR_CONFIG, "RBA area exceeds max bmi entry.");
        CheckUserAreaClearOfReserve();
        RequireSectorWithSpare();
        CountUserBlocks();
        CheckCapacity(m_usUBABlkAmount);
    }

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override { TranslateReplacing(logical, phys); }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        if (blk == 0 && page == m_pages_per_block - 1) return m_reloc_pages.Serve();
        return BadBlockMgr::PageDataGet(blk, page, info);
    }

private:
    void PrepareDevice(u32 dut) override {
        RbaScheme::PrepareDevice(dut);
        WriteImiRelocPage(BadBlocks(dut), m_reloc_pages.Fresh(dut));
    }

    void CreateMappings(u32 dut) override {
        u32 candidate = m_usRBAStartNo;
        for (BB_LIST_ENTRY& bad : m_bad_list[dut]) {
            bad.replacement = BadBlocks(dut).PreviousGood(candidate);
            candidate = bad.replacement - 1;
        }
    }

    bool IsReplacementUsed(u32 bad_block) override { return bad_block < m_usUBABlkAmount; }

    bool IsAvailable(u32 replacement) override {
        return replacement < m_dev_blocks && m_usRBAStartNo - replacement < m_usRBABlkAmount &&
               !IsSelectedImageBlock(replacement);
    }

    void WriteImiRelocPage(const BadBlockList& bad_blocks, Bytes page) const {
        WriteRelocTable(*this, page, ByteOrder::Big, bad_blocks.Count(), bad_blocks.Entries());
        const auto imi_ecc_gen = EccGen_IMI6B(PageReader(*this, page).Sector());
        StoreCodeBeforeEnd(*this, page, imi_ecc_gen.size(), imi_ecc_gen);
    }

    DutPages m_reloc_pages{*this};
};

}  // namespace

NANDGANG_SCHEME(BBMgr_IMI_RBA, 40, "Imi RBA", BBMgrImiRBA);

}  // namespace nandgang
