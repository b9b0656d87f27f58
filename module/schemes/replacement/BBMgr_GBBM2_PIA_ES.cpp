// The UPCB form of GBBM2 for 16-bit targets of the opposite byte order: the host's option works the other way round,
// and spare bytes are never exchanged. Despite its name it writes no partition sector.
#include "bbm/registry.h"
#include "schemes/replacement/Gbbm2UpcbScheme.h"

namespace nandgang {
namespace {

constexpr Gbbm2Format kFormat{
    .large = {.spare = SpareForm::EarlyMark, .composition = kFourSectors, .shared_tail = true},
    .serves_2048_words = false,
    .with_option_clear = Exchanged::Nothing,
    .with_option_set = Exchanged::Main,
};

class BBMgr_GBBM2_PIA_ES : public Gbbm2UpcbScheme {
public:
    explicit BBMgr_GBBM2_PIA_ES(const SchemeArgs& args) : Gbbm2UpcbScheme(args, kFormat) {}
    ~BBMgr_GBBM2_PIA_ES() override { dbgprintf("BBMgr_GBBM2_PIA_ES: dtor\n"); }

private:
    void PCBBufferGenerate(u32 dut) override {
        const u16 nAltPCB = static_cast<u16>(BlockOf(dut, kSecondUpcbBlock));
        for (u32 byte = 0; byte < sizeof nAltPCB; ++byte) dbgprintf("nAltPCB=%x\n", nAltPCB);
        Gbbm2UpcbScheme::PCBBufferGenerate(dut);
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_GBBM2_PIA_ES, 82, "GBBM2 Endian Swapped PIA", BBMgr_GBBM2_PIA_ES);

}  // namespace nandgang
