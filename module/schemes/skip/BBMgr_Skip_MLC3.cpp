// Skipping that programs no blank page, so that the target can still write it on a multi-level-cell device.
// Blank pages are verified like the others.
#include "bbm/BBMgr_Skip.h"
#include "bbm/pages.h"
#include "bbm/registry.h"

namespace nandgang {
namespace {

class BBMgr_Skip_MLC3 : public SkipScheme {
public:
    using SkipScheme::SkipScheme;
    ~BBMgr_Skip_MLC3() override { dbgprintf("BBMgr_Skip_MLC3: dtor\n"); }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        return ServeUnlessBlank(*this, blk, page, info);
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Skip_MLC3, 139, "Skip bad blocks MLC3", BBMgr_Skip_MLC3);

}  // namespace nandgang
