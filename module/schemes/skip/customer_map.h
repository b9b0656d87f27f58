// What the two schemes called "SKIP CUSTOMER TYPE2" do alike with a device that their map does not suit.
#pragma once

#include "bbm/BadBlockMgr.h"

namespace nandgang {

inline void FailForBadMapBlocks(BadBlockMgr& scheme, u32 dut) {
    scheme.FailDut({dut, 0}, "Blocks for map table are bad on DUT%u", dut + 1);
}

// Ends the job when the host says "stop".
inline void FailForUnmappedBlock(BadBlockMgr& scheme, u32 dut, u32 logical) {
    scheme.FailDut({dut, 0}, "translated error blk = %u, skt = %u \n", logical, dut);
    if (scheme.StopRequested() != 0) scheme.RaiseError(ERR_ADDRESS, "too many bad block");
}

// Lets a DUT pass without a page of a block that has no place on it; true if the page has data. A blank page
// fails no one and stays shared, so that it can still be skipped as free.
inline bool WithholdData(ServedPage& served, u32 dut) {
    if (IsErased(served.data[dut])) return false;
    served.mode = BadBlockMgr::DATA_MODE_PER_SOCKET;
    served.data[dut] = {};
    return true;
}

}  // namespace nandgang
