// Skipping for the EMP file system, whose management blocks 0 and 1 must be good. It takes a block for bad when
// any of spare bytes 0, 1 and 5 is marked.
#pragma once

#include "bbm/BBMgr_Skip.h"

namespace nandgang {

class EmpScheme : public SkipScheme {
public:
    void Initialize() override;
    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override {
        TranslateSkipping(logical + m_blocks_left_out, phys);
    }

protected:
    // The image starts after `blocks_left_out` good blocks.
    EmpScheme(const SchemeArgs& args, u32 blocks_left_out) : SkipScheme(args), m_blocks_left_out(blocks_left_out) {}

private:
    void PrepareDevice(u32 dut) override;

    const u32 m_blocks_left_out;
};

}  // namespace nandgang
