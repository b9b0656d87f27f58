// Plain skipping for MSM6100 targets, and the base of most partitioned schemes.
#pragma once

#include "bbm/BBMgr_Skip.h"

namespace nandgang {

class BBMgr_Qualcomm : public BBMgr_Skip {
public:
    using BBMgr_Skip::BBMgr_Skip;
    ~BBMgr_Qualcomm() override { dbgprintf("BBMgr_Qualcomm: dtor\n"); }
};

}  // namespace nandgang
