#include "schemes/partition/mtk/MtkRegions.h"

namespace nandgang {

void MtkRegions::Load(BlockRange blocks, BlockRange area, const MtkImage& image, u64 table_offset) {
    m_blocks = blocks;
    m_first_block = area.first;
    m_region_num = area.count / kRegionBlocks;

    const u32 capacity = m_region_num * kLogicalBlocksPerRegion;
    if (blocks.count > capacity) {
        m_scheme->RaiseError(ERR_CONFIG, "Image Error: %u file system blocks exceed %u regions.", blocks.count,
                             m_region_num);
    }
    const BlockRange regions{m_first_block, m_region_num * kRegionBlocks};
    if (!regions.FitsIn(m_scheme->m_dev_blocks) || !HeadBlocks().FitsIn(m_scheme->m_dev_blocks)) {
        m_scheme->RaiseError(ERR_CONFIG, "File system exceeds device size.");
    }

    m_logical_numbers = HostArray<u32>(m_scheme->Host(), blocks.count);
    for (u32 index = 0; index < blocks.count; ++index) {
        const u32 number = image.Word(table_offset, index);
        if (number >= capacity || (index > 0 && number <= m_logical_numbers[index - 1])) {
            m_scheme->RaiseError(ERR_CONFIG, "Image Error: Entry %u of the logical block table is invalid.", index);
        }
        m_logical_numbers[index] = number;
    }
}

bool MtkRegions::Map(u32 dut, BlockMap& map) const {
    u32 index = 0;
    u32 numbers_end = 0;
    for (u32 region = 0; region < m_region_num; ++region) {
        numbers_end += kLogicalBlocksPerRegion - std::min(BadBlksInRegion(dut, region), kLogicalBlocksPerRegion);
        ReserveAllocator good_blocks(m_scheme->BadBlocks(dut), Region(region));
        map.Set(dut, HeadBlocks().first + region, good_blocks.TakeLowest());
        for (; index < m_blocks.count && m_logical_numbers[index] < numbers_end; ++index) {
            map.Set(dut, m_blocks.first + index, good_blocks.TakeLowest());
        }
    }
    return index == m_blocks.count;
}

}  // namespace nandgang
