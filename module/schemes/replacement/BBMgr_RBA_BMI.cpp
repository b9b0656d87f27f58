// One counted map in a reserve whose first three blocks must be good, and a bad-block mark of two words. On large
// pages the map has the code of sector s, for the first four, at spare byte 8 + 3s.
#include "bbm/MarkProgram.h"
#include "bbm/registry.h"
#include "schemes/replacement/RbaMapScheme.h"
#include "schemes/replacement/reserve_plan.h"
#include "schemes/reports.h"

namespace nandgang {
namespace {

constexpr SectorCodePlaces kCodes{.first_in_spare = 8, .stride = 3};
constexpr u32 kSpareBytesUsed = kCodes.first_in_spare + kCodes.sectors * kCodes.stride;

class BBMgr_RBA_BMI : public RbaMapScheme {
public:
    explicit BBMgr_RBA_BMI(const SchemeArgs& args) : RbaMapScheme(args) {}
    ~BBMgr_RBA_BMI() override { dbgprintf("BBMgr_RBA_BMI: dtor\n"); }

    void Initialize() override {
        RbaMapScheme::Initialize();
        Select({m_usUBABlkAmount, 1}, Selection::Program);
        dbgprintf("m_dev_word_size == %u\n", m_dev_word_size);
        m_special_bbmark = SmallPageMarkProgram(*this);
    }

private:
    // The allowance of bad blocks stays the device's, whatever the reserve holds.
    void InitializeAreas() override {
        BadBlockMgr::Initialize();
        ReadAreaSettings();
        RequireReserveOf(m_control_blocks);
    }

    void CheckGeometry() const override {
        RbaMapScheme::CheckGeometry();
        RequireGeometry(
            HasSmallPages() || (m_mainarea_sz_bytes >= kLargePageBytes && m_spare_sz_bytes >= kSpareBytesUsed),
            "pages of at most 512 words or at least 2048+20 bytes");
    }

    void CheckMapBlocks(u32 dut) override {
        for (u32 left = BadBlocks(dut).CountIn({m_usRBAStartNo, m_control_blocks}); left > 0; --left) {
            FailDut({dut, 0}, "blocks for map table or OS are bad on DUT%u", dut + 1);
        }
    }

    // A map may run on into a spare area that has no codes. A reserve that is too small earns both reports.
    bool CheckRoom(u32 dut) override {
        CheckReserveRoom(dut);
        const u32 on_page = RbaBmpEntriesFitting(HasSmallPages() ? m_page_sz_bytes : m_mainarea_sz_bytes);
        return CheckMapRoom(*this, dut, std::min(on_page, m_usRBABlkAmount - m_control_blocks));
    }

    void BMPBufferGenerate(u32 dut, Bytes page) override {
        WriteRbaBmpPage(*this, page, RbaBmpPage::Counted, BadBlocks(dut).Entries());
        if (!HasSmallPages()) SetSpareAreaValues(page);

        // The algorithm would refuse such a page, and with it end the job for the other devices too.
        if (IsRefusedAsMarked(page, {0, 1})) {
            std::ranges::fill(page, kErasedByte);
            if (IsInPlay(dut)) FailForMapRoom(*this, dut);
        }
    }

    void SetSpareAreaValues(Bytes page) const { WriteSectorCodes(*this, page, kCodes, Make3ByteECC); }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_RBA_BMI, 67, "P10 RBA style", BBMgr_RBA_BMI);

}  // namespace nandgang
