// Boot code and file system for MSM6100 targets, and the base of the schemes for their successors.
#pragma once

#include "schemes/partition/EfsScheme.h"

namespace nandgang {

class BBMgr_QualcommEFS : public EfsScheme {
public:
    using EfsScheme::EfsScheme;
    ~BBMgr_QualcommEFS() override { dbgprintf("BBMgr_QualcommEFS: dtor\n"); }
};

}  // namespace nandgang
