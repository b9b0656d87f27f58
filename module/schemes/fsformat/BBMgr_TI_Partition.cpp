// Two TI code images in front of FlashFX 1.11, whose map covers the whole device: the bad blocks that the code
// images skip take reserve blocks too.
#include "bbm/registry.h"
#include "schemes/fsformat/TiPartitionScheme.h"

namespace nandgang {
namespace {

constexpr FlashFxFormat kFormat{.tags_spare = true};

class BBMgr_TI_Partition : public TiPartitionScheme {
public:
    explicit BBMgr_TI_Partition(const SchemeArgs& args) : TiPartitionScheme(args, kFormat) {}
    ~BBMgr_TI_Partition() override { dbgprintf("BBMgr_TI_Partition: dtor\n"); }

    void Initialize() override {
        InitializeReserve(SteppedReserve(m_dev_blocks));
        ApplyLayout(ReadLayout(kUsualLayout));
        OpenRegion({.user_blocks = m_usRBAStartNo});
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_TI_Partition, 70, "TI Partition", BBMgr_TI_Partition);

}  // namespace nandgang
