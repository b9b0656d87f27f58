// What the file-system formats share that keep the image in place from block 0 on, replace its bad blocks from the
// bottom of an RBA upward, and tell the target so in a map in the image's first pages.
#pragma once

#include "bbm/ReserveScheme.h"
#include "bbm/pages.h"

namespace nandgang {

class FsMapScheme : public ReserveScheme {
public:
    using ReserveScheme::ReserveScheme;

    u32 NumBlocksProgGet() override { return std::min(m_img_blocks, UserBlocks()); }
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override;

protected:
    static constexpr u32 kEntryBytes = 4;
    static constexpr const char* kNoPageMemory = "Allocation of FS map page 0 Failed.";

    // Builds one device's map. Every listed block has its replacement by then.
    virtual void BMPBufferGenerate(u32 dut) = 0;

    void PrepareDevice(u32 dut) final;

    // BadBlockMgr::Initialize, with the blocks that hold the map as the required-good area whatever the job says.
    void InitializeWithMapBlocks(u32 count);

    void PostAreas() const;

    u32 UserBlocks() const { return m_dev_blocks - m_usRBABlkAmount; }
    unsigned long long Capacity() const { return ImageOffset(UserBlocks()); }

    // For an RBA whose size does not follow from the bad blocks allowed: the power-up's steps, with every device
    // failed that has more bad blocks than the RBA has blocks.
    int PrepareDevicesThatFitReserve();
    bool FitsReserve(u32 dut) const { return BadBlocks(dut).Count() <= m_usRBABlkAmount; }

    void CheckMapBlock(u32 dut);
};

}  // namespace nandgang
