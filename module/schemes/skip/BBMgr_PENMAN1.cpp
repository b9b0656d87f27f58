// Zones with an image that is numbered like the device. A device is failed when an image block leaves its zone.
#include "bbm/registry.h"
#include "schemes/skip/Zone1024.h"

namespace nandgang {
namespace {

class BBMgr_PENMAN1 : public DeviceZoneScheme {
public:
    using DeviceZoneScheme::DeviceZoneScheme;

    int BadBlocksReadNotify() override {
        SetSetcotFlag();
        return BadBlockMgr::BadBlocksReadNotify();
    }

private:
    void SetSetcotFlag() const {
        DeselectSpares(Selection::Program);
        CommitSelection();
    }

    void PrepareDevice(u32 dut) override {
        if (BadBlocks(dut).Contains(0)) FailDut({dut, 0}, "Both blocks for map table are bad on DUT%u", dut + 1);
        CheckBadBlockCount(dut);
    }

    void ReportOverflow(u32 dut, u32 logical) override {
        FailDut({dut, 0}, "translated error blk = %u, skt = %u \n", logical, dut);
        if (StopRequested() != 0) RaiseError(ERR_ADDRESS, "too many bad block");
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_PENMAN1, 42, "SKIP CUSTOMER TYPE1", BBMgr_PENMAN1);

}  // namespace nandgang
