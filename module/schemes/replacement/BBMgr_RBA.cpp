#include "schemes/replacement/BBMgr_RBA.h"

#include "bbm/registry.h"
#include "schemes/reports.h"

namespace nandgang {

BBMgrRBA::~BBMgrRBA() {
    dbgprintf("BBMgrRBA: dtor\n");
}

void BBMgrRBA::CheckMapBlocks(u32 dut) {
    if (BadBlocks(dut).CountIn(MapBlocks()) == MapBlocks().count) FailForBothMapBlocks(*this, dut);
}

void BBMgrRBA::BMPBufferGenerate(u32 dut, Bytes page) {
    constexpr u32 kCodeBeforeEnd = 3;
    WriteRbaBmpPage(*this, page, RbaBmpPage::BigEndian, BadBlocks(dut).Entries());
    StoreCodeBeforeEnd(*this, page, kCodeBeforeEnd, EccGen3(PageReader(*this, page).Sector(), false));
}

NANDGANG_SCHEME(BBMgr_RBA, 2, "Samsung RBA style", BBMgrRBA);

}  // namespace nandgang
