// Partitions on multi-level cells, whose pages take only one programming: blank pages are left for the target to fill.
#include "bbm/MarkProgram.h"
#include "bbm/pages.h"
#include "bbm/registry.h"
#include "schemes/partition/QmpScheme.h"

namespace nandgang {
namespace {

class BBMgr_SkipMPF_MLC : public QmpScheme {
public:
    using QmpScheme::QmpScheme;
    ~BBMgr_SkipMPF_MLC() override { dbgprintf("BBMgr_SkipMPF_MLC: dtor\n"); }

    void Initialize() override {
        InitializeKeepingSelection();
        UseMark(PartitionMarkProgram(*this, kMarkCodes));
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        return ServeUnlessBlank(*this, blk, page, info);
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_SkipMPF_MLC, 153, "Multiple Parition Skip for MLC", BBMgr_SkipMPF_MLC);

}  // namespace nandgang
