// Skipping with a required-good area that the job must name.
#include "bbm/registry.h"
#include "schemes/skip/RequiredGoodScheme.h"

namespace nandgang {
namespace {

class BBMgr_Skip_RGB : public RequiredGoodScheme {
public:
    using RequiredGoodScheme::RequiredGoodScheme;
    ~BBMgr_Skip_RGB() override { dbgprintf("BBMgr_Skip_RGB: dtor\n"); }

private:
    BlockRange RequiredArea() const override {
        const u32 start = RequiredSetting("Required good block area: Start block",
                                          "Missed Special Feature 'Required good block area: Start block'");
        const u32 size = RequiredSetting("Required good block area: Number of blocks",
                                         "Missed Special Feature 'Required good block area: Number of blocks'");
        dbgprintf("RequiredGood Block start=#%u, Number of Required good block=#%u\n", start, size);
        return {start, size};
    }

    void TraceRefusal(u32 blk, BlockRange area) const override {
        dbgprintf("BBMgr_Skip_RGB::ReportBadBlock() ERROR:  badblk#%u found within the block#%u~#%u is not allowed\n",
                  blk, area.first, area.Last());
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Skip_RGB, 94, "Skip with Required Good Blocks", BBMgr_Skip_RGB);

}  // namespace nandgang
