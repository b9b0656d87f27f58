/*
 * Builds one device's map page in two steps whose order matters: the map is written first, because
 * the check code stored near the page's end is computed from a sector of that finished page.
 */
#include "schemes/replacement/BBMgr_SAM_GBBM.h"

#include "bbm/registry.h"

namespace nandgang {

BBMgr_Sam_GBBM::~BBMgr_Sam_GBBM() {
    dbgprintf("BBMgr_Sam_GBBM: dtor\n");
}

void BBMgr_Sam_GBBM::InitializeAreas() {
    InitializeWithReserve(m_control_blocks);
    ReadReserveSettings();
}

void BBMgr_Sam_GBBM::BMPBufferGenerate(u32 dut, Bytes page) {
    constexpr u32 kCodeBeforeEnd = 10;
    WriteRbaBmpPage(*this, page, RbaBmpPage::LittleEndian, BadBlocks(dut).Entries());
    StoreCodeBeforeEnd(*this, page, kCodeBeforeEnd, SamGBBMMakeECC512(PageReader(*this, page).Sector()));
}

NANDGANG_SCHEME(BBMgr_SAM_GBBM, 17, "Samsung GBBM", BBMgr_Sam_GBBM);

}  // namespace nandgang
