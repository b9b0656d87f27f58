// Three partitions at fixed blocks (boot and DMSS code, data 1, data 2), of which the job says how much the image
// fills. The first two skip within their bounds. The third skips over the rest of the device, and its size only says
// which blocks are programmed.
#pragma once

#include "schemes/skip/AreaScheme.h"

namespace nandgang {

class PantechScheme : public AreaScheme {
public:
    u32 NumBlocksProgGet() override { return std::min(m_img_blocks, GuaranteedGoodBlocks()); }

protected:
    static constexpr u32 kPartitions = 3;
    using PerPartition = std::array<u32, kPartitions>;

    PantechScheme(const SchemeArgs& args, const PerPartition& ends) : AreaScheme(args), m_ends(ends) {}

    // The value of each partition's setting; error 553 for one that is missing or above its limit.
    PerPartition ReadSizes(const std::array<const char*, kPartitions>& settings, const PerPartition& limits) const;

    Area Partition(u32 index) const;
    void DeselectUnusedBlocks(Selection lists) const;

    // The device blocks, good and bad, over which a run of a partition's first image blocks is laid.
    BlockRange Extent(u32 dut, BlockRange image_blocks) const;

    // Fails a device on which one of the first two partitions does not fit.
    void PrepareDevice(u32 dut) override;

    Area AreaOf(u32 block) const override;

    PerPartition m_used_blocks{};

private:
    void TranslateSpare(u32 logical, PhysBlocks& phys) override;

    const PerPartition m_ends;
};

}  // namespace nandgang
