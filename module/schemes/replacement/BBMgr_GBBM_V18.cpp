// GBBM as Unistore V1.8 expects it: a fixed signature and versions, several copies of each page, and maps that leave
// out the reserve's bad blocks and end in a trailer.
#include "bbm/registry.h"
#include "schemes/replacement/BBMgr_GBBM.h"

namespace nandgang {
namespace {

constexpr u32 kTrailerOffset = 484;
constexpr BBMgr_GBBM::Format kFormat{
    .most_entries = RbaBmpEntriesFitting(kTrailerOffset), .map_copies = 2, .part_info_copies = 4};

class BBMgr_GBBM_V18 : public BBMgr_GBBM {
public:
    explicit BBMgr_GBBM_V18(const SchemeArgs& args) : BBMgr_GBBM(args, kFormat) {}
    ~BBMgr_GBBM_V18() override { dbgprintf("BBMgr_GBBM_V18: dtor\n"); }

    void Initialize() override {
        m_UnlockedStartValue = SFValueGetPrivate(m_unlocked_start_str);
        BBMgr_GBBM::Initialize();
    }

private:
    GbbmPartInfoPage PartInfo() const override {
        constexpr std::array<u8, 8> kSignature{"GBBM002"};
        constexpr u32 kVersion = 0x10000;
        return {{LoadBe32(kSignature), LoadBe32(kSignature, 4)}, kVersion, m_UnlockedStartValue, {kVersion, kVersion}};
    }

    // The trailer, low byte first:
    //   484-487   0
    //   488-489   the third good block of the reserve
    //   492-493   the device's last block
    //   494-495   the blank block beside this map's
    //   496-499   1
    //   500-503   "UBMP" in map A, "LBMP" in map B
    void BMPBufferGenerate(u32 dut, Map map, Bytes page) const override {
        const bool unlocked = map == kMapA;
        const BlockRange listed = unlocked ? Areas().unlocked : Areas().locked;
        WriteRbaBmpPage(*this, page, RbaBmpPage::LittleEndian, BadBlocks(dut).EntriesIn(listed));

        PageWriter trailer(*this, page);
        trailer.At(kTrailerOffset).U32(0).U16(ControlBlock(dut, kBottom3rd)).Skip(2).U16(m_dev_blocks - 1);
        trailer.U16(ControlBlock(dut, unlocked ? kBottom2nd : kTop2nd)).U32(1).Text(unlocked ? "UBMP" : "LBMP");
    }

    // The mark is in spare byte 3 of a small page, and at the same offset in the main area of a large one.
    void SetSpareAreaValues(Bytes page) const override {
        constexpr u32 kMarkOffset = 515;
        constexpr u8 kMark = 0xFE;
        BBMgr_GBBM::SetSpareAreaValues(page);
        PageWriter(*this, page).At(kMarkOffset).U8(kMark);
    }

    u32 m_UnlockedStartValue = 0;  // only told to the target; the OS partition's end is the boundary
};

}  // namespace

NANDGANG_SCHEME(BBMgr_GBBM_V18, 8, "Samsung GBBM (Unistore) V1.8", BBMgr_GBBM_V18);

}  // namespace nandgang
