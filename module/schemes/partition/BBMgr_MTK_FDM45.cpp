// The MTK format that adds a second spare format, and a layout in which code partitions have room reserved for
// updates and a super block describes them.
#include "bbm/registry.h"
#include "schemes/partition/mtk/MtkFileTransferScheme.h"

namespace nandgang {
namespace {

constexpr u32 kPlainLayoutFeature = 1 << 0;

class BBMgr_MTK_FDM45 : public MtkFileTransferScheme {
public:
    explicit BBMgr_MTK_FDM45(const SchemeArgs& args) : MtkFileTransferScheme(args) {
        dbgprintf("BBMgr_MTK_FDM45: ctor\n");
    }
    ~BBMgr_MTK_FDM45() override { dbgprintf("BBMgr_MTK_FDM45: dtor\n"); }

private:
    u32 ReadPartitionFlags(u32 number, MtkPartition& partition) const override {
        const u32 mrflag = NumberedSetting("MTK Partition %u MRFlag", number);
        partition.marked_enfb = mrflag == 1;
        partition.marked_resb = mrflag == 2;
        partition.max_blocks = NumberedSetting("MTK Partition %u Max blocks", number);
        return partition.max_blocks;
    }

    Format ReadFormat() const override {
        return {.spare_version2 = SFValueGetPrivate("Version") == 2,
                .super_block = (SFValueGetPrivate("Feature set") & kPlainLayoutFeature) == 0};
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_MTK_FDM45, 157, "MTK NAND FDM 4.5", BBMgr_MTK_FDM45);

}  // namespace nandgang
