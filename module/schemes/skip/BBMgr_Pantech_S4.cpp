// Skipping with blocks 0 and 1 required good and no reserve: the image may be as large as the device, and a device
// is failed only when its bad blocks push data off its end.
#include "bbm/BBMgr_Skip.h"
#include "bbm/registry.h"

namespace nandgang {
namespace {

constexpr BlockRange kBootBlocks{0, 2};

class BBMgr_Pantech_S4 : public SkipScheme {
public:
    explicit BBMgr_Pantech_S4(const SchemeArgs& args) : SkipScheme(args) { dbgprintf("BBMgr_Pantech_S4: ctor \n"); }
    ~BBMgr_Pantech_S4() override { dbgprintf("BBMgr_Pantech_S4: dtor\n"); }

    void Initialize() override {
        dbgprintf("Initialize \n");
        RequireImageFitsDevice();
        BadBlockMgr::Initialize();
    }

    int BadBlocksReadNotify() override {
        dbgprintf("BadBlocksReadNotify \n");
        return BadBlockMgr::BadBlocksReadNotify();
    }

    u32 NumBlocksProgGet() override { return std::min(m_img_blocks, m_dev_blocks); }

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override {
        for (u32 dut : kDuts) phys[dut] = BadBlocks(dut).Skip(logical, 1);
    }

private:
    void PrepareDevice(u32 dut) override {
        for (u32 report = 0; report < BadBlocks(dut).CountIn(kBootBlocks); ++report) {
            FailDut(dut, "BOOT_BLOCK or DMSS is bad in socket %u \n", SocketOfDut(dut));
        }
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Pantech_S4, 83, "Pantech Algirhtm4", BBMgr_Pantech_S4);

}  // namespace nandgang
