// The RBA style for targets whose image starts at block 0 and that read one little-endian map.
#pragma once

#include "schemes/replacement/BBMgr_RBA.h"

namespace nandgang {

class BBMgr_Sam_GBBM : public BBMgrRBA {
public:
    explicit BBMgr_Sam_GBBM(const SchemeArgs& args) : BBMgrRBA(args, {.map_blocks = 2, .copies = 1}) {}
    ~BBMgr_Sam_GBBM() override;

protected:
    void InitializeAreas() override;
    void BMPBufferGenerate(u32 dut, Bytes page) override;
};

}  // namespace nandgang
