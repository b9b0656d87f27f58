// GBBM2 with the job's partition table in the LPCB block.
#include "bbm/registry.h"
#include "schemes/replacement/Gbbm2PiaScheme.h"

namespace nandgang {
namespace {

constexpr Gbbm2Format kFormat{
    .small_16bit = {.spare = SpareForm::Mark, .composition = kDoubledSector, .shared_tail = true},
    .serves_2048_words = false,
};

class BBMgr_GBBM2_PIA : public Gbbm2PiaScheme {
public:
    explicit BBMgr_GBBM2_PIA(const SchemeArgs& args) : Gbbm2PiaScheme(args, kFormat, kGbbm2Places) {
        dbgprintf("BBMgr_GBBM2_PIA::ctor\n");
    }
    ~BBMgr_GBBM2_PIA() override { dbgprintf("BBMgr_GBBM2_PIA: dtor\n"); }

private:
    void PCBBufferGenerate(u32 dut) override {
        WriteUpcb(dut, kFirstUpcbBlock, BlockOf(dut, kSecondUpcbBlock));
        WriteLpcb(dut, kLpcbBlock, BlockOf(dut, kLpcbBlock), kPiaLockedMapAge);
        WritePartitions(dut, kLpcbBlock);
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_GBBM2_PIA, 63, "Samsung GBBM2 PIA For File", BBMgr_GBBM2_PIA);

}  // namespace nandgang
