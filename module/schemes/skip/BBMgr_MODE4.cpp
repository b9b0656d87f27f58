// A table block that lists the bad blocks by number, behind an 8-bit count.
#include "bbm/registry.h"
#include "schemes/skip/ModeTableScheme.h"

namespace nandgang {
namespace {

constexpr ModeTablePage kPage{.signature = {"NAND128MMODE4\0", 14}};

class BBMgr_MODE4 : public ModeTableScheme {
public:
    explicit BBMgr_MODE4(const SchemeArgs& args) : ModeTableScheme(args, kPage) {}
    ~BBMgr_MODE4() override { dbgprintf("BBMgr_MODE4: dtor\n"); }

private:
    // The table takes a good block beyond the image's share, so the allowance is in effect one less.
    void PrepareDevice(u32 dut) override {
        if (IsInPlay(dut) && !HasRoomForImage(dut)) {
            FailDut(dut, "No room for the table block and the image on Skt%u", SocketOfDut(dut));
        }
        ModeTableScheme::PrepareDevice(dut);
    }

    bool HasRoomForImage(u32 dut) {
        return NumBlocksReadGet() == 0 || BadBlocks(dut).Skip(GoodBlockOf(NumBlocksReadGet() - 1)) < m_dev_blocks;
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_MODE4, 53, "Techsonic Mode4 style", BBMgr_MODE4);

}  // namespace nandgang
