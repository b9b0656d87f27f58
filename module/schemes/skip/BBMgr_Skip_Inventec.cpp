// Skipping with the first ten blocks required good. Under this id the algorithm also marks the bad blocks anew.
#include "bbm/registry.h"
#include "schemes/skip/RequiredGoodScheme.h"

namespace nandgang {
namespace {

constexpr BlockRange kBootBlocks{0, 10};

class BBMgr_Skip_Inventec : public RequiredGoodScheme {
public:
    using RequiredGoodScheme::RequiredGoodScheme;
    ~BBMgr_Skip_Inventec() override { dbgprintf("BBMgr_Skip_Inventec: dtor\n"); }

private:
    BlockRange RequiredArea() const override { return kBootBlocks; }

    void TraceRefusal(u32 blk, BlockRange area) const override {
        dbgprintf(
            "BBMgr_Skip_Inventec::ReportBadBlock() ERROR:  badblk#%u found within the block#%u~#%u is not allowed\n",
            blk, area.first, area.Last());
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Skip_Inventec, 88, "Skip_Inventec", BBMgr_Skip_Inventec);

}  // namespace nandgang
