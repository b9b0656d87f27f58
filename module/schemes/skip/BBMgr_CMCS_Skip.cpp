// Skipping with the first twelve blocks required good.
#include "bbm/BBMgr_Skip.h"
#include "bbm/registry.h"

namespace nandgang {
namespace {

constexpr BlockRange kBootBlocks{0, 12};

class BBMgr_CMCS_Skip : public SkipScheme {
public:
    using SkipScheme::SkipScheme;
    ~BBMgr_CMCS_Skip() override { dbgprintf("BBMgr_CMCS_Skip: dtor\n"); }

    int BadBlocksReadNotify() override {
        CheckBadBlockLimits();
        SetRegions();
        return StopRequested();
    }

private:
    void SetRegions() {
        for (u32 dut : kDuts) {
            if (BadBlocks(dut).CountIn(kBootBlocks) == 0) continue;
            FailDut(dut, "Too many bad blocks found in the first 12 Blocks on the Socket %u\n", SocketOfDut(dut));
            if (StopRequested() != 0) RaiseError(ERR_CONFIG, "Failing device");
        }
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_CMCS_Skip, 73, "CMCS Skip Bad Blocks", BBMgr_CMCS_Skip);

}  // namespace nandgang
