#include "schemes/skip/Zone1024.h"

#include "schemes/reports.h"

namespace nandgang {

void CompactZoneScheme::Initialize() {
    if (m_zone_count == 0) {
        RaiseError(ERR_CONFIG, "Device does not contain the correct number of blocks for this method");
    }
    BadBlockMgr::Initialize();
}

u32 CompactZoneScheme::NumBlocksProgGet() {
    return std::min(m_img_blocks, ImageBlocksOf(m_zone_count).first + m_dev_blocks % Zone1024::kBlocks);
}

// A block pushed off the device has no place there.
void CompactZoneScheme::BlockNumTranslate(u32 logical, PhysBlocks& phys) {
    for (u32 dut : kDuts) phys[dut] = BlockNumTranslateProg(dut, logical);
}

void CompactZoneScheme::PrepareDevice(u32 dut) {
    for (u32 zone = 0; zone < m_zone_count; ++zone) {
        const u32 count = BadBlocks(dut).CountIn(Zone1024::Blocks(zone));
        if (count <= MostBadBlocksIn(zone)) continue;
        FailDut(dut, "Too many bad blocks in DUT%u (Zone %u: %u blks)", dut + 1, zone, count);
        return;
    }
}

// What is left of the device behind its last whole zone has no spares, so a bad block there pushes the last image
// blocks off the device. Such a device can still be erased and read.
void CompactZoneScheme::RejectDeviceToWrite(u32 dut) {
    for (u32 logical = ImageBlocksOf(m_zone_count).first; logical < NumBlocksProgGet(); ++logical) {
        if (!IsSelected(logical) || BlockNumTranslateProg(dut, logical) < m_dev_blocks) continue;
        const u32 count = BadBlocks(dut).CountIn(BlockRange::From(Zone1024::Blocks(m_zone_count).first));
        FailUnfitDut(dut, "Too many bad blocks in DUT%u (Zone %u: %u blks)", dut + 1, m_zone_count, count);
        return;
    }
}

BlockRange CompactZoneScheme::ImageBlocksOf(u32 zone) const {
    if (zone == 0) return {0, m_first_zone_blocks};
    return {m_first_zone_blocks + (zone - 1) * Zone1024::kImageBlocks, Zone1024::kImageBlocks};
}

u32 CompactZoneScheme::BlockNumTranslateProg(u32 dut, u32 logical) const {
    const u32 zone = logical < m_first_zone_blocks ? 0 : 1 + (logical - m_first_zone_blocks) / Zone1024::kImageBlocks;
    const BlockRange blocks = Zone1024::Blocks(zone);
    return BadBlocks(dut).SkipWithin(blocks.first + logical - ImageBlocksOf(zone).first, blocks);
}

Area DeviceZoneScheme::AreaOf(u32 block) const {
    const BlockRange zone = Zone1024::Blocks(block / Zone1024::kBlocks);
    if (zone.first == 0) return {0, Zone1024::kImageBlocks + 1, zone.End()};
    // What is left of the device behind its last whole zone has no spares.
    return {zone.first, zone.End() - (zone.FitsIn(m_dev_blocks) ? Zone1024::kSpares : 0), zone.End()};
}

void DeviceZoneScheme::CheckBadBlockCount(u32 dut) {
    const u32 spares = m_dev_blocks / Zone1024::kBlocks * Zone1024::kSpares;
    if (BadBlocks(dut).Count() > spares) FailForBadBlockCount(*this, dut);
}

}  // namespace nandgang
