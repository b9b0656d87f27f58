// Skipping on a large-page device with an area that the target cannot skip in. A bad block there is not listed:
// it fails its device as soon as it is reported, with the block's address.
#pragma once

#include "bbm/BBMgr_Skip.h"

namespace nandgang {

class RequiredGoodScheme : public SkipScheme {
public:
    using SkipScheme::SkipScheme;

    void Initialize() override {
        BadBlockMgr::Initialize();
        RequireLargePageSpare();
        m_area = RequiredArea();
    }

    int ReportBadBlock(u16 dut_mask, u32 blk) override {
        RequireInitialized();
        if (!m_area.Contains(blk)) return BadBlockMgr::ReportBadBlock(dut_mask, blk);
        for (u32 dut : kDuts) {
            if (!HasDut(dut_mask, dut)) continue;
            TraceRefusal(blk, m_area);
            FailDut(DutFailure::AtBlock(dut, blk));
        }
        return StopRequested();
    }

private:
    virtual BlockRange RequiredArea() const = 0;
    virtual void TraceRefusal(u32 blk, BlockRange area) const = 0;

    BlockRange m_area;
};

}  // namespace nandgang
