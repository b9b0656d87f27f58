// The RBA style: two copies of a big-endian map, either of which may itself be replaced.
#pragma once

#include "schemes/replacement/RbaMapScheme.h"

namespace nandgang {

class BBMgrRBA : public RbaMapScheme {
public:
    explicit BBMgrRBA(const SchemeArgs& args, const RbaMapLayout& layout = {.map_blocks = 2, .copies = 2})
        : RbaMapScheme(args, layout) {}
    ~BBMgrRBA() override;

protected:
    void CheckMapBlocks(u32 dut) override;
    void BMPBufferGenerate(u32 dut, Bytes page) override;
};

}  // namespace nandgang
