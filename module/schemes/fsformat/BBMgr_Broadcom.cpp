// Boot code that skips bad blocks within the first 128 blocks, followed by a FlashFX 1.11 region.
#include "bbm/registry.h"
#include "schemes/fsformat/FlashFxScheme.h"

namespace nandgang {
namespace {

constexpr FlashFxFormat kFormat{.tags_spare = true};
constexpr BlockRange kBootArea{0, 128};

class BBBroadcom : public FlashFxScheme {
public:
    explicit BBBroadcom(const SchemeArgs& args) : FlashFxScheme(args, kFormat) {}
    ~BBBroadcom() override { dbgprintf("BBBroadcom: dtor\n"); }

    void Initialize() override {
        RequireGeometry(m_dev_blocks > kBootArea.count, "more than 128 blocks");
        InitializeReserve(SteppedReserve(m_dev_blocks - kBootArea.count));
        RequireRoomForBootBlocks(kBootArea.count);
        // The header counts as if FlashFX had the whole device.
        OpenRegion({.first_block = kBootArea.End(), .user_blocks = m_dev_blocks - SteppedReserve(m_dev_blocks)});
        CheckCapacity(m_usUBABlkAmount);
    }

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override {
        if (!kBootArea.Contains(logical)) {
            FlashFxScheme::BlockNumTranslate(logical, phys);
            return;
        }
        for (u32 dut : kDuts) phys[dut] = BadBlocks(dut).SkipWithin(logical, kBootArea);
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Broadcom, 14, "Broadcom Type", BBBroadcom);

}  // namespace nandgang
