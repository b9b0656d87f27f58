#include "devices/SAM_K9F2G08U0A_TSOP48.h"

#include "frame/lm_alg.h"
#include "nand/StdNand.h"

namespace nandgang::device {
namespace {

constexpr u32 kPagesPerBlock = 64;
constexpr u32 kMainBytes = 2048;
constexpr u32 kSpareBytes = 64;
constexpr u32 kBlockBytes = kPagesPerBlock * (kMainBytes + kSpareBytes);

// The host's function codes that are not pin names.
constexpr u32 kSupply = 0x1;
constexpr u32 kGround = 0x3;
constexpr u32 kReadyBusy = 0xF;
constexpr u32 kData0 = 0x20;

constexpr std::array<DEVPINS, kPinCount> PackagePins() {
    std::array<DEVPINS, kPinCount> pins{};
    pins.fill({kPinNotConnected, PIN_KIND_NONE});
    const auto pin = [&pins](u32 number) -> DEVPINS& { return pins[number - 1]; };

    pin(7) = {kReadyBusy, PIN_KIND_LEVEL};
    pin(8) = {PIN_ADX7, PIN_KIND_STROBE};                    // RE
    pin(9) = {kPinIsChipEnable | PIN_ADX0, PIN_KIND_LEVEL};  // CE
    pin(12) = pin(37) = {kSupply, PIN_KIND_SUPPLY};
    pin(13) = pin(36) = {kGround, PIN_KIND_GROUND};
    pin(16) = {PIN_ADX4, PIN_KIND_LEVEL};   // CLE
    pin(17) = {PIN_ADX5, PIN_KIND_LEVEL};   // ALE
    pin(18) = {PIN_ADX6, PIN_KIND_STROBE};  // WE
    pin(19) = {PIN_WP, PIN_KIND_LEVEL};

    u32 data_line = kData0;
    for (const u32 number : {29, 30, 31, 32, 41, 42, 43, 44}) pin(number) = {data_line++, PIN_KIND_STROBE};
    return pins;
}

constexpr std::array<DEVSECTORS, kBlocks> SectorPerBlock() {
    std::array<DEVSECTORS, kBlocks> sectors{};
    for (u32 block = 0; block < kBlocks; ++block) sectors[block] = {block * kBlockBytes, (block + 1) * kBlockBytes - 1};
    return sectors;
}

}  // namespace

constinit DEVPARMS _parms{
    .HostWord0 = 1,
    .AdapterNo = adapter::kTsop48,
    .HostWord8 = 0x6400,
    .MfgId = 0xEC,
    .DevId = 0xDA,
    .DataWidth = 8,
    .DeviceBytes = kBlocks * kBlockBytes,
    .NumSectors = kBlocks,
    .PinCount = kPinCount,
    .Supply1Level = 330,
    .Supply2Level = 800,
    .Supply3Level = 300,
    .EraseTimeout = 3000,
    .ProgTimeout = 750,
    .HostWord44 = 3,
    .BBMarkPos = kBBMarkPosGiven,  // spare byte 0
    .FlagsA = flags_a::kLargePage,
};

constinit const std::array<DEVPINS, kPinCount> _pins = PackagePins();
constinit const std::array<DEVSECTORS, kBlocks> _sects = SectorPerBlock();

constinit const StdNandParamsPins alg_params{
    .DevBlocks = kBlocks,
    .NumBlocks = kBlocks,
    .PagesPerBlock = kPagesPerBlock,
    .BlkBadMax = 40,
    .PageMainSize = kMainBytes,
    .SpareSize = kSpareBytes,
    .AleStyle = 3,
    .ReadTimeout = 30,
    .ResetTimeout = 500,
    .PinWE = PIN_ADX6,
    .PinRE = PIN_ADX7,
    .PinALE = PIN_ADX5,
    .PinCLE = PIN_ADX4,
    .PinCE = PIN_CE,
    .PinSE = PIN_ADX9,
};

}  // namespace nandgang::device

namespace nandgang {

QXAlgorithm* AlgoCreate() {
    return StdNand::CreateObj(&device::_parms, device::_pins.data(), device::_sects.data(), &device::alg_params, 0, 0,
                              0, 0, 0, false);
}

}  // namespace nandgang
