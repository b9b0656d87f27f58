#include "schemes/fsformat/TiPartitionScheme.h"

namespace nandgang {
namespace {

constexpr FlashFxFormat kFlashFx3Format{
    .version = FlashFxFormat::Version::V3_0,
    .entry = FlashFxFormat::Entry::InRegionWithParity,
    .parity = ParityBitForm::Clearing,
    .knows_large_pages = true,
    .states_reserve = true,
};

}  // namespace

TiLayout TiPartitionScheme::ReadLayout(const TiLayout& defaults) const {
    TiLayout layout;
    layout.image1.first = Setting("TI Parition: 1st Image Start Block", defaults.image1.first);
    layout.image2.first = Setting("TI Partition: 2nd Image Start Block", defaults.image2.first);
    layout.file_system = Setting("TI Partition: FS Image Start Block", defaults.file_system);
    layout.image1.count = Setting("TI Partition: 1st Image Code Size (blocks)", defaults.image1.count);
    layout.image2.count = Setting("TI Partition: 2nd Image Code Size (blocks)", defaults.image2.count);
    return layout;
}

void TiPartitionScheme::ApplyLayout(const TiLayout& layout) {
    if (layout.image1.first >= layout.image2.first || layout.image2.first >= layout.file_system) {
        RaiseError(ERR_CONFIG, "Image 1 followed by 2 then File System");
    }
    if (!layout.image1.FitsIn(layout.image2.first)) RaiseError(ERR_CONFIG, "Image 1 reaches into Image 2");
    if (!layout.image2.FitsIn(layout.file_system)) RaiseError(ERR_CONFIG, "Image 2 reaches into the File System");
    RequireRoomForBootBlocks(layout.file_system);

    m_layout = layout;
    Deselect(layout.Padding1(), Selection::Program);
    Deselect(layout.Padding2(), Selection::Program);
}

int TiPartitionScheme::BadBlocksReadNotify() {
    CheckBadBlockLimits();
    if (StopRequested() != 0) return 1;
    for (u32 dut : kDuts) CheckPaddings(dut);
    if (StopRequested() != 0) return 1;
    for (u32 dut : kDuts) {
        MapBlocks(dut);
        PrepareDevice(dut);
    }
    return StopRequested();
}

// Each image is also charged with the first block of what follows it.
void TiPartitionScheme::CheckPaddings(u32 dut) {
    const BadBlockList& bad_blocks = BadBlocks(dut);
    const u32 padding1 = m_layout.Padding1().count;
    const u32 padding2 = m_layout.Padding2().count;
    if (bad_blocks.CountIn(BlockRange::Inclusive(0, m_layout.image2.first)) > padding1) {
        FailDut(dut, "There are too many bad blocks in Image 1 on the device need:%u blocks of padding on DUT%u \n",
                padding1, SocketOfDut(dut));
    } else if (bad_blocks.CountIn(BlockRange::Inclusive(m_layout.image2.first, m_layout.file_system)) > padding2) {
        FailDut(dut, "There are too many bad blocks in Image 2 on the device need:%u blocks of padding on DUT%u \n",
                padding2, SocketOfDut(dut));
    } else if (IsInPlay(dut) && m_layout.image1.count != 0 && bad_blocks.CountIn({0, m_layout.image1.first}) != 0) {
        FailDut(dut, "A bad block pushes the boot blocks into Image 1 on Skt%u", SocketOfDut(dut));
    }
}

// The paddings have no place: their blocks may hold the end of an image.
void TiPartitionScheme::MapBlocks(u32 dut) {
    for (const BlockRange run : {BlockRange{0, m_layout.image1.first}, m_layout.image1, m_layout.image2}) {
        m_block_map.MapSkipping(dut, run, BlockRange::From(run.first));
    }
}

void TiPartitionScheme::BlockNumTranslate(u32 logical, PhysBlocks& phys) {
    if (logical < m_layout.file_system) {
        m_block_map.Translate(logical, phys);
    } else {
        FlashFxScheme::BlockNumTranslate(logical, phys);
    }
}

TiFlashFx3Scheme::TiFlashFx3Scheme(const SchemeArgs& args) : TiPartitionScheme(args, kFlashFx3Format) {}

void TiFlashFx3Scheme::InitializeWith(const TiLayout& layout) {
    InitializeReserve(m_max_bad_blocks);
    ApplyLayout(layout);
    OpenRegion(RegionFrom(layout.file_system));
}

}  // namespace nandgang
