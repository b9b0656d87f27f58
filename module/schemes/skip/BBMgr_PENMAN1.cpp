// Zones with an image that is numbered like the device. A device is failed when an image block leaves its zone.
#include "bbm/registry.h"
#include "schemes/reports.h"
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
        if (BadBlocks(dut).Contains(0)) FailForBothMapBlocks(*this, dut);
        CheckBadBlockCount(dut);
    }

    void ReportOverflow(u32 dut, u32 logical) override { FailForUnmappedBlock(*this, dut, logical); }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_PENMAN1, 42, "SKIP CUSTOMER TYPE1", BBMgr_PENMAN1);

}  // namespace nandgang
