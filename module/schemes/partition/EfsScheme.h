// Boot code from block 0 and a file system from a fixed block on, each skipping its own bad blocks.
//
//   image     | boot code | gap, not programmed | file system |
//   device    | boot code | padding for its bad blocks    | file system |
#pragma once

#include "bbm/BlockMap.h"
#include "schemes/partition/BBMgr_Qualcomm.h"

namespace nandgang {

// What a scheme of the family asks of a device, besides padding for the bad blocks up to the file system's start.
struct EfsLimits {
    bool padding_for_all_bad_blocks = false;
    bool good_fs_start = false;
};

class EfsScheme : public MappedScheme<BBMgr_Qualcomm> {
public:
    using MappedScheme::MappedScheme;

    void Initialize() override;

protected:
    virtual EfsLimits Limits() const { return {.good_fs_start = true}; }
    virtual bool BootAreaFits(u32 dut) const;

    // Maps the image blocks before the file system, and answers the first that it has not dealt with.
    virtual u32 MapBootArea(u32 dut);

    u32 m_img_fs_start = 1023;
    u32 m_dev_fs_start = 1023;
    u32 m_boot_size = 900;

private:
    u32 Padding() const { return m_dev_fs_start - m_boot_size; }

    void PrepareDevice(u32 dut) override;
    void CheckDevice(u32 dut);
    void MapBlocks(u32 dut);
};

}  // namespace nandgang
