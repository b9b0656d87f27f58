#include "schemes/partition/EfsScheme.h"

#include "schemes/reports.h"

namespace nandgang {

void EfsScheme::Initialize() {
    BadBlockMgr::Initialize();
    m_dev_fs_start = Setting("EFS: Device Start block", m_dev_fs_start);
    m_img_fs_start = Setting("EFS: Image Start block", m_img_fs_start);
    m_boot_size = Setting("EFS: Boot/Code Partition Size", m_boot_size);

    if (m_dev_fs_start < m_img_fs_start) RaiseError(ERR_CONFIG, "Device FS start is less than the Image FS start.");
    if (m_img_fs_start > m_dev_blocks) RaiseError(ERR_CONFIG, "Image FS start exceeds device size.");
    if (m_boot_size > m_dev_blocks) RaiseError(ERR_CONFIG, "Boot/Code partition exceeds device size.");
    if (m_boot_size > m_dev_fs_start) RaiseError(ERR_CONFIG, "Boot/Code partition overlaps the Device FS start.");
    Deselect(BlockRange::Between(m_boot_size, m_img_fs_start), Selection::Program);
}

void EfsScheme::PrepareDevice(u32 dut) {
    CheckDevice(dut);
    MapBlocks(dut);
}

void EfsScheme::CheckDevice(u32 dut) {
    const BadBlockList& bad_blocks = BadBlocks(dut);
    const u32 socket = SocketOfDut(dut);
    if (Limits().padding_for_all_bad_blocks && bad_blocks.Count() > Padding()) {
        FailForSmallReserve(*this, dut, bad_blocks.Count(), socket);
    } else if (Limits().good_fs_start && bad_blocks.Contains(m_dev_fs_start)) {
        FailDut(dut, "Device FS Start block is bad on DUT %u.", socket);
    } else if (!BootAreaFits(dut)) {
        FailDut(dut,
                "There are too many bad blocks before the FS start on the device need:%u blocks of padding on DUT%u \n",
                Padding(), socket);
    }
}

bool EfsScheme::BootAreaFits(u32 dut) const {
    return BadBlocks(dut).CountIn(BlockRange::Inclusive(0, m_dev_fs_start)) <= Padding();
}

void EfsScheme::MapBlocks(u32 dut) {
    const u32 first_fs_block = std::max(MapBootArea(dut), m_img_fs_start);
    m_block_map.MapSkipping(dut, BlockRange::Between(first_fs_block, NumBlocksProgGet()),
                            BlockRange::From(m_dev_fs_start));
}

u32 EfsScheme::MapBootArea(u32 dut) {
    m_block_map.MapSkipping(dut, {0, m_boot_size}, {0, m_dev_fs_start});
    return m_boot_size;
}

}  // namespace nandgang
