// A file system in regions of 256 device blocks. The first good block of an MtkRegion is its head; the following
// ones hold up to 244 logical blocks, less one for each bad block of the region.
//
// The image has the file system's blocks that are in use, then a head block for each region. A table gives the
// logical number of each block in use, which decides its region.
#pragma once

#include "bbm/BlockMap.h"
#include "schemes/partition/mtk/MtkImage.h"

namespace nandgang {

class MtkRegions {
public:
    static constexpr u32 kRegionBlocks = 256;
    static constexpr u32 kLogicalBlocksPerRegion = 244;

    explicit MtkRegions(const BadBlockMgr& scheme) : m_scheme(&scheme) {}

    // `blocks` are in the image, and `area` is on the device. Error 553 when they or the table do not fit together.
    void Load(BlockRange blocks, BlockRange area, const MtkImage& image, u64 table_offset);

    u32 Count() const { return m_region_num; }
    BlockRange HeadBlocks() const { return {m_blocks.End(), m_region_num}; }

    // The bad blocks that leave room for the blocks in use.
    u32 BadBlocksAllowed() const { return m_region_num * kLogicalBlocksPerRegion - m_blocks.count; }

    u32 BadBlksInRegion(u32 dut, u32 region) const { return m_scheme->BadBlocks(dut).CountIn(Region(region)); }
    // The blocks of a region that hold no logical block; at most all of them but the logical ones, and the bad.
    static constexpr u32 kMostSpareBlocks = kRegionBlocks - kLogicalBlocksPerRegion + kRegionBlocks;
    u32 SpareBlocks(u32 dut, u32 region) const {
        return kRegionBlocks - kLogicalBlocksPerRegion + BadBlksInRegion(dut, region);
    }

    // False when the DUT's bad blocks leave a logical number without a region.
    bool Map(u32 dut, BlockMap& map) const;

private:
    BlockRange Region(u32 region) const { return {m_first_block + region * kRegionBlocks, kRegionBlocks}; }

    const BadBlockMgr* m_scheme;
    BlockRange m_blocks;
    u32 m_first_block = 0;
    u32 m_region_num = 0;
    HostArray<u32> m_logical_numbers;
};

}  // namespace nandgang
