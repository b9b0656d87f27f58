// The SMD image format, with the control sectors built anew whenever the image's first page is asked for.
#include "bbm/registry.h"
#include "schemes/xsr/SmdImageScheme.h"

namespace nandgang {
namespace {

class BBMgr_GBBM22_AMAX : public SmdImageScheme {
public:
    explicit BBMgr_GBBM22_AMAX(const SchemeArgs& args) : SmdImageScheme(args) {
        dbgprintf("BBMgr_GBBM22_AMAX::ctor\n");
    }
    ~BBMgr_GBBM22_AMAX() override { dbgprintf("BBMgr_GBBM22_AMAX: dtor\n"); }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        if (blk == 0 && page == 0) {
            for (u32 dut : kDuts) PrepareDevice(dut);
        }
        return SmdImageScheme::PageDataGet(blk, page, info);
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_GBBM22_AMAX, 112, "AMAX GBBM v2.2", BBMgr_GBBM22_AMAX);

}  // namespace nandgang
