// Replacement without a map, from the reserve's first block on. Image blocks keep their numbers whatever the UBA
// start, and page 0 of block 48 gets a new code for its first sector in spare bytes 6 to 8.
#include "bbm/registry.h"
#include "schemes/replacement/BBMgr_RBA.h"
#include "schemes/reports.h"

namespace nandgang {
namespace {

constexpr u32 kAllowedBadBlocks = 35;
constexpr u32 kRecodedBlock = 48;
constexpr u32 kCodeInSpare = 6;
constexpr RbaMapLayout kNoMap{.map_blocks = 0, .copies = 0, .control_blocks = 0, .no_memory = kNoMapMemory};

class BBMgrRBA_No_Map_CSI : public BBMgrRBA {
public:
    explicit BBMgrRBA_No_Map_CSI(const SchemeArgs& args) : BBMgrRBA(args, kNoMap) {}
    ~BBMgrRBA_No_Map_CSI() override { dbgprintf("BBMgrRBA_No_Map_CSI: dtor\n"); }

    u32 NumBlocksProgGet() override { return std::min(m_img_blocks, GuaranteedGoodBlocks()); }
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override {
        TranslateReplacing(logical, phys);
        for (u32 dut : kDuts) {
            if (phys[dut] != logical) dbgprintf("skt = %u, blk = %u; usBlkReplace = %u\n", dut, logical, phys[dut]);
        }
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        const ConstBytes data = ImagePage(blk, page, info);
        if (blk != kRecodedBlock || page != 0) return ServedPage::Shared(data);
        return m_pages.ServeOverlaid(data, [this](u32 /*dut*/, Bytes copy) { CalculateSpareData(copy); });
    }

private:
    void InitializeAreas() override {
        m_max_bad_blocks = kAllowedBadBlocks;
        BadBlockMgr::Initialize();
        ReadAreaSettings();
    }

    void PrepareDevice(u32 dut) override {
        CreateMappings(dut);
        u32 index = 0;
        for (const BB_LIST_ENTRY& bad : BadBlocks(dut)) {
            dbgprintf("usBlkCnt = %u; usBlkReplace = %u\n", index++, bad.replacement);
        }
        CheckReserveRoom(dut);
        CheckUsedReplacements(dut);
    }

    bool IsReplacementUsed(u32 bad_block) override { return bad_block < NumBlocksProgGet(); }

    bool IsAvailable(u32 replacement) override {
        return Reserve().Contains(replacement) && !IsSelectedImageBlock(replacement);
    }

    void CalculateSpareData(Bytes page) const {
        PageWriter writer(*this, page);
        writer.At(m_mainarea_sz_bytes + kCodeInSpare).Copy(fnMake3BYTEECC(writer.Sector()));
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_RBA_CSI, 61, "CSI RBA No Map style", BBMgrRBA_No_Map_CSI);

}  // namespace nandgang
