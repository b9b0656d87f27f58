// GBBM2 with a partition table and a pair of LPCB blocks, of which one is written: the lower on an 8-bit device
// with small pages, else the upper.
#include "bbm/registry.h"
#include "schemes/replacement/Gbbm2PiaScheme.h"

namespace nandgang {
namespace {

constexpr Gbbm2Format kFormat{
    .small_16bit = {.spare = SpareForm::Mark, .composition = kDoubledSector.EndingAt(8), .shared_tail = true},
    .serves_2048_words = false,
};

constexpr std::array kPlaces{kBottom1st, kBottom2nd, kTop2nd, kTop1st};
constexpr u32 kLowerLpcbBlock = 2;
constexpr u32 kUpperLpcbBlock = 3;

class BBMgr_GBBM2_1 : public Gbbm2PiaScheme {
public:
    explicit BBMgr_GBBM2_1(const SchemeArgs& args) : Gbbm2PiaScheme(args, kFormat, kPlaces) {
        dbgprintf("BBMgr_GBBM2_1::ctor\n");
    }
    ~BBMgr_GBBM2_1() override { dbgprintf("BBMgr_GBBM2_1: dtor\n"); }

private:
    u32 WrittenLpcbBlock() const { return m_mainarea_sz_bytes == kSectorBytes ? kLowerLpcbBlock : kUpperLpcbBlock; }

    void PCBBufferGenerate(u32 dut) override {
        WriteUpcb(dut, kFirstUpcbBlock, BlockOf(dut, kSecondUpcbBlock));
        // The format names the device's last block but one, even where that is bad.
        WriteLpcb(dut, WrittenLpcbBlock(), m_dev_blocks - 2, kPiaLockedMapAge);
        WritePartitions(dut, WrittenLpcbBlock());
    }

    ServedPage GeneratedPageGet(u32 index, u32 page, ImagePageInfo& info) override {
        const ServedPage served = Gbbm2PiaScheme::GeneratedPageGet(index, page, info);
        const bool is_idle_lpcb = index >= kLowerLpcbBlock && index != WrittenLpcbBlock();
        return is_idle_lpcb ? ServedPage::Shared(BlankPage()) : served;
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_GBBM2_1, 64, "Samsung GBBM2_1", BBMgr_GBBM2_1);

}  // namespace nandgang
