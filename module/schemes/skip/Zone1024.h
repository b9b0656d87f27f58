// Skipping within zones of 1024 blocks, each of which takes 1000 image blocks and keeps the rest for its own bad
// blocks. In most layouts the first zone takes one image block more.
#pragma once

#include "schemes/skip/AreaScheme.h"

namespace nandgang {

struct Zone1024 {
    static constexpr u32 kBlocks = 1024;
    static constexpr u32 kImageBlocks = 1000;
    static constexpr u32 kSpares = kBlocks - kImageBlocks;

    static constexpr BlockRange Blocks(u32 zone) { return {zone * kBlocks, kBlocks}; }
};

// The image has no gaps: each zone takes the next run of its blocks.
class CompactZoneScheme : public SkipScheme {
public:
    void Initialize() override;
    u32 NumBlocksProgGet() override;
    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override;

protected:
    CompactZoneScheme(const SchemeArgs& args, u32 first_zone_blocks)
        : SkipScheme(args), m_first_zone_blocks(first_zone_blocks) {}

    // Fails a device with more bad blocks in a zone than MostBadBlocksIn allows, at power-up.
    void PrepareDevice(u32 dut) override;
    virtual u32 MostBadBlocksIn(u32 zone) const { return Zone1024::kBlocks - ImageBlocksOf(zone).count; }

    BlockRange ImageBlocksOf(u32 zone) const;
    // Fails a device with a selected image block that its bad blocks push off the device, at the first program or
    // verify.
    void RejectDeviceToWrite(u32 dut) override;

    // Where an image block lies on one DUT.
    u32 BlockNumTranslateProg(u32 dut, u32 logical) const;

    const u32 m_zone_count = m_dev_blocks / Zone1024::kBlocks;

private:
    const u32 m_first_zone_blocks;
};

// The image is numbered like the device, and has a gap for each zone's spares.
class DeviceZoneScheme : public AreaScheme {
public:
    using AreaScheme::AreaScheme;

protected:
    Area AreaOf(u32 block) const override;

    // Fails a device with more bad blocks than all zones together have spares.
    void CheckBadBlockCount(u32 dut);
};

}  // namespace nandgang
