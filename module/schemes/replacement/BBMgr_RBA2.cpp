// Only the bad blocks of the first 19 are replaced and mapped; those above are skipped.
#include "bbm/registry.h"
#include "schemes/replacement/RbaMapScheme.h"
#include "schemes/reports.h"

namespace nandgang {
namespace {

constexpr BlockRange kProtectedArea{0, 19};

class BBMgrRBA2 : public RbaMapScheme {
public:
    explicit BBMgrRBA2(const SchemeArgs& args) : RbaMapScheme(args) {}
    ~BBMgrRBA2() override { dbgprintf("BBMgrRBA2: dtor\n"); }

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override {
        if (logical == m_usUBABlkAmount) {
            phys.fill(m_usRBAStartNo);
            return;
        }
        for (u32 dut : kDuts) phys[dut] = PlaceOf(dut, HomeBlock(logical));
    }

private:
    u32 PlaceOf(u32 dut, u32 home) const {
        if (kProtectedArea.Contains(home)) return BadBlocks(dut).Replace(home);
        const u32 place = BadBlocks(dut).Skip(home, kProtectedArea.End());
        return place < m_dev_blocks && !Reserve().Contains(place) ? place : kNoBlock;
    }

    bool IsReplacementUsed(u32 bad_block) override {
        return kProtectedArea.Contains(bad_block) && RbaMapScheme::IsReplacementUsed(bad_block);
    }

    void CheckMapBlocks(u32 dut) override {
        if (BadBlocks(dut).Contains(m_usRBAStartNo)) FailForBadMapBlocks(*this, dut);
    }

    void BMPBufferGenerate(u32 dut, Bytes page) override {
        constexpr u32 kCodeBeforeEnd = 8;
        WriteRbaBmpPage(*this, page, RbaBmpPage::LittleEndian, BadBlocks(dut).EntriesIn(kProtectedArea));
        StoreCodeBeforeEnd(*this, page, kCodeBeforeEnd, EccGen_S(PageReader(*this, page).Sector()));
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_RBA2, 38, "Samsung RBA2 style", BBMgrRBA2);

}  // namespace nandgang
