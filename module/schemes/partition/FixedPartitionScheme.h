// Skipping inside partitions that are built into the scheme. The image has no spare blocks set aside: the blocks
// that are pushed out of a partition have no place, so a device passes only where the image leaves them blank. One
// that would lose data fails before anything is written to it.
#pragma once

#include "bbm/BBMgr_Skip.h"
#include "bbm/BlockMap.h"

namespace nandgang {

// The partition `index` of a table of first blocks; the last one reaches up to `end`.
constexpr BlockRange PartitionOfStarts(std::span<const u32> starts, u32 index, u32 end) {
    return BlockRange::Between(starts[index], index + 1 < starts.size() ? starts[index + 1] : end);
}

class FixedPartitionScheme : public MappedScheme<BBMgr_Skip> {
public:
    using MappedScheme::MappedScheme;

    void Initialize() override;
    u32 NumBlocksProgGet() override { return m_dev_blocks; }

protected:
    // The first block of each partition, in static storage.
    virtual std::span<const u32> PartitionStarts() const = 0;

private:
    void PrepareDevice(u32 dut) override;

    std::span<const u32> m_part_start;
};

}  // namespace nandgang
