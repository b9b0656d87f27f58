// What the two schemes called "SKIP CUSTOMER TYPE2" do alike with a device that their map does not suit.
#pragma once

#include "bbm/BadBlockMgr.h"

namespace nandgang {

// Lets a DUT pass without a page of a block that has no place on it; true if the page has data. A blank page
// fails no one and stays shared, so that it can still be skipped as free.
inline bool WithholdData(ServedPage& served, u32 dut) {
    if (IsErased(served.data[dut])) return false;
    served.mode = BadBlockMgr::DATA_MODE_PER_SOCKET;
    served.data[dut] = {};
    return true;
}

}  // namespace nandgang
