#include "schemes/skip/PantechScheme.h"

namespace nandgang {

PantechScheme::PerPartition PantechScheme::ReadSizes(const std::array<const char*, kPartitions>& settings,
                                                     const PerPartition& limits) const {
    constexpr std::array kTooLarge{"Too many bytes in Boot and DMSS Code", "Data 1 Size too large",
                                   "Data 2 Size too large"};
    PerPartition sizes{};
    for (u32 index = 0; index < kPartitions; ++index) {
        sizes[index] = SFValueGetPrivate(settings[index]);
        if (sizes[index] > limits[index]) RaiseError(ERR_CONFIG, "%s", kTooLarge[index]);
    }
    return sizes;
}

Area PantechScheme::Partition(u32 index) const {
    const u32 first = index == 0 ? 0 : m_ends[index - 1];
    return {first, first + m_used_blocks[index], m_ends[index]};
}

Area PantechScheme::AreaOf(u32 block) const {
    const Area areas[] = {Partition(0), Partition(1), {Partition(2).first, m_dev_blocks, m_dev_blocks}};
    return AreaAmong(areas, block);
}

void PantechScheme::DeselectUnusedBlocks(Selection lists) const {
    for (u32 index = 0; index < kPartitions; ++index) Deselect(Partition(index).Spares(), lists);
}

BlockRange PantechScheme::Extent(u32 dut, BlockRange image_blocks) const {
    if (image_blocks.count == 0) return image_blocks;
    return BlockRange::Inclusive(image_blocks.first, BadBlocks(dut).Skip(image_blocks.Last(), image_blocks.first));
}

void PantechScheme::PrepareDevice(u32 dut) {
    for (const Area& partition : {Partition(0), Partition(1)}) {
        if (Extent(dut, partition.ImageBlocks()).End() > partition.end) {
            FailUnfitDut(dut, "Device Block in block map exceeds device FS start.");
        }
    }
}

void PantechScheme::TranslateSpare(u32 logical, PhysBlocks& phys) {
    if (IsWritingImage()) RaiseError(ERR_CONFIG, "A bad block (unused) padding sector is being translated.");
    AreaScheme::TranslateSpare(logical, phys);
}

}  // namespace nandgang
