// The MTK schemes whose layout comes from sixteen sets of partition settings: the code partitions, and after them
// the file system, which is the first partition whose CodeFlag is 0. The logical block table follows the regions'
// head blocks in the image. These schemes size their pages in bus words and keep the image's byte order.
#pragma once

#include "schemes/partition/mtk/MtkScheme.h"

namespace nandgang {

class MtkFileTransferScheme : public MtkScheme {
public:
    explicit MtkFileTransferScheme(const SchemeArgs& args) : MtkScheme(args, false) {}

    void Initialize() override;
    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override;
    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override;

protected:
    struct Format {
        bool spare_version2 = false;
        bool super_block = false;  // reservations and a super block, in place of the partition table page
        bool short_count = false;  // the partition table counts in 16 bits
    };

    // Reads a partition's marks and reservation. Answers its number of logical blocks, were it the file system.
    virtual u32 ReadPartitionFlags(u32 number, MtkPartition& partition) const = 0;
    virtual Format ReadFormat() const = 0;

    void MapBlocks(u32 dut) override;
    virtual void WriteRegionHead(MtkPage& page, u32 region);

    u32 m_logical_blk_num = 0;

private:
    void ReadPartitions();
    void SelectBlocks();
    u32 EndOfPlainCode(u32 first) const;
    bool GivesWayToReservations(u32 dut, u32 logical) const;

    Format m_format;
    std::array<u32, kMtkMaxPartitions> m_part_codeflag{};
};

}  // namespace nandgang
