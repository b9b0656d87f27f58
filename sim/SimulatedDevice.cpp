/*
 * Derives from a bare geometry the chip model and the records that StdNand is built from.
 * ChipSpecFor settles the address cycles and the kind of read; the constructor turns that into
 * parameters and a sector table, and CreateAlgorithm passes pointers to them on.
 */
#include "sim/SimulatedDevice.h"

#include "nand/StdNand.h"

namespace nandgang::sim {
namespace {

constexpr u32 kSmallPageBytes = 512;
constexpr u32 kRowsInTwoCycles = 0x10000;

// The address-cycle styles 0 to 3 are 1 + 2, 1 + 3, 2 + 2 and 2 + 3 column and row cycles.
u32 AleStyleOf(const ChipSpec& chip) {
    // With two column and three row cycles this is 2 * (2 - 1) + (3 - 2) = 3.
    return 2 * (chip.column_cycles - 1) + (chip.row_cycles - 2);
}

DEVPARMS ParmsOf(const ChipSpec& chip) {
    return {.AdapterNo = adapter::kTsop48,
            .MfgId = chip.maker_id,
            .DevId = chip.device_id,
            .DataWidth = static_cast<u8>(chip.geometry.bus_bits),
            .DeviceBytes = static_cast<u32>(chip.geometry.DeviceBytes()),
            .NumSectors = chip.geometry.blocks,
            .Supply1Level = 330,
            .Supply2Level = 800,
            .Supply3Level = 300,
            .EraseTimeout = 3000,
            .ProgTimeout = 750,
            .BBMarkPos = chip.two_cycle_read ? kBBMarkPosGiven : 0,
            .FlagsA = chip.two_cycle_read ? flags_a::kLargePage : 0};
}

StdNandParamsPins NandParamsOf(const ChipSpec& chip) {
    const Geometry& geometry = chip.geometry;
    // Page and spare sizes go in as bus words: 2048 bytes are 1024 on a 16-bit bus.
    return {.DevBlocks = geometry.blocks,
            .NumBlocks = geometry.blocks,
            .PagesPerBlock = geometry.pages_per_block,
            .BlkBadMax = geometry.max_bad_blocks,
            .PageMainSize = geometry.main_bytes / geometry.WordBytes(),
            .SpareSize = geometry.spare_bytes / geometry.WordBytes(),
            .AleStyle = AleStyleOf(chip),
            .ReadTimeout = 30,
            .ResetTimeout = 500,
            .PinWE = PIN_ADX6,
            .PinRE = PIN_ADX7,
            .PinALE = PIN_ADX5,
            .PinCLE = PIN_ADX4,
            .PinCE = PIN_CE,
            .PinSE = PIN_ADX9};
}

}  // namespace

ChipSpec ChipSpecFor(const Geometry& geometry) {
    const bool large_pages = geometry.main_bytes > kSmallPageBytes;
    // 1024 blocks of 64 pages are 65536 rows, which two cycles still address; 2048 such blocks
    // need a third.
    return {.geometry = geometry,
            .column_cycles = large_pages ? 2U : 1U,
            .row_cycles = geometry.Pages() > kRowsInTwoCycles ? 3U : 2U,
            .two_cycle_read = large_pages};
}

SimulatedDevice::SimulatedDevice(const Geometry& geometry)
    : chip(ChipSpecFor(geometry)), parms(ParmsOf(chip)), nand(NandParamsOf(chip)) {
    // Sector addresses count bus words.
    const u32 block_words = geometry.BlockBytes() / geometry.WordBytes();
    for (u32 block = 0; block < geometry.blocks; ++block) {
        // Both ends are inclusive: with 1000 words to a block, block 2 runs from 2000 to 2999.
        sectors.push_back({block * block_words, (block + 1) * block_words - 1});
    }
}

// The algorithm gets the address of the sector array itself, so `sectors` must not grow, nor this
// object move, while it lives.
QXAlgorithm* SimulatedDevice::CreateAlgorithm() {
    // Only a real host reads the table of package pins.
    return StdNand::CreateObj(&parms, nullptr, sectors.data(), &nand, 0, 0, 0, 0, 0, false);
}

}  // namespace nandgang::sim
