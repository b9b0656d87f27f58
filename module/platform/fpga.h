// The register map of the programmer's FPGA.
#pragma once

#include "platform/types.h"

namespace nandgang::fpga {

// The indices that FlashProgAPI::FPGARegAddrGet takes. Registers are 16 bits wide unless noted.
enum Register : u32 {
    DUT_DATA_REG = 0,   // one per DUT
    NAND_CTRL_REG = 4,  // 32 bits
    MODE_REG = 5,
    DUT_SEL_REG = 6,
    DUT_MASK_REG = 7,
    PIN_CFG_REG = 8,  // 32 bits
    PIN_CFG2_REG = 9,
    FPGA_VERSION_REG = 12,  // 32 bits
    DUT_READBACK_REG = 13,  // one per DUT
    OSC_REG = 21,
    NAND_MODE_REG = 26,
};

// NAND_CTRL_REG in legacy mode. Otherwise bit n drives pin ADXn.
inline constexpr u32 kLegacyChipEnables = 0x0F;  // a bit per DUT, set when not enabled
inline constexpr u32 kLegacyCle = 0x10;
inline constexpr u32 kLegacyAle = 0x20;
inline constexpr u32 kLegacyDataPins = 0x40;  // also in PIN_CFG_REG

// MODE_REG
inline constexpr u16 kModeSingleSocket = 1 << 9;
inline constexpr u16 kModeExternalPins = 1 << 14;

// DUT_SEL_REG
inline constexpr u32 kActiveDutsShift = 12;
inline constexpr u32 kReadDutShift = 8;
inline constexpr u32 kReadDutMask = 3;  // after the shift

// DUT_MASK_REG: a gang write takes each DUT's value from its DUT_DATA_REG.
inline constexpr u16 kPerDutData = 0xFFFF;

// NAND_MODE_REG
inline constexpr u16 kNandModePerDutCompare = 1 << 3;  // a gang read compares with each DUT_DATA_REG
inline constexpr u16 kNandModeLegacy = 1 << 4;
inline constexpr u16 kNandModeLegacyPins = 1 << 8;

// FPGA_VERSION_REG
inline constexpr u32 kVersionMask = 0xFFFF;
inline constexpr u32 kRevisionShift = 24;
inline constexpr u16 kVersionSpecialMask = 0xF000;  // clear in the standard designs
inline constexpr u16 kVersionOldestStandard = 8;
inline constexpr u16 kVersionNandx16Tsop = 0xF019;
inline constexpr u16 kVersionAccelerated = 0xF110;
inline constexpr u16 kVersionAccelerated2 = 0xF111;

// The first revisions of the accelerated designs that have each feature.
inline constexpr u8 kRevisionEngine = 3;
inline constexpr u8 kRevisionSecondBram = 4;
inline constexpr u8 kRevisionExternalPins = 5;
inline constexpr u8 kRevisionBusyWait = 6;

// The speed-up engine's 32-bit registers, as byte offsets from NAND_CTRL_REG's 64 KB page.
inline constexpr std::uintptr_t kEnginePageMask = 0xFFFF;
enum EngineOffset : u32 {
    SM_CTRL_REG = 0x80,
    SM_COUNT_REG = 0x84,
    SM_START_ADDR_REG = 0x88,
    SM_COMP_Q_REG = 0x8C,
    SM_SWITCH_MASK1_REG = 0x90,
    SM_SWITCH_MASK2_REG = 0x94,
    SM_SWITCH_MASK3_REG = 0x98,
    SM_PIN_ROUTE_REG = 0xA0,
    SM_BITERROR_REG = 0xA4,
    SM_EXTPIN_REG = 0xA8,
    SM_BUSYWAIT_REG = 0xAC,
    SM_BRAM = 0x10000,
    SM_ADDR_BLOCK = 0x12000,
    SM_BRAM2 = 0x14000,
};

inline constexpr u32 kBramWords = 2048;         // of SM_BRAM, and of SM_BRAM2
inline constexpr u32 kBramSecondHalf = 0x1000;  // bytes into SM_BRAM: the second buffer where there is no SM_BRAM2
inline constexpr u32 kAddrBlockWords = 16;
inline constexpr u32 kAddrSetWords = 5;
inline constexpr u32 kAddrSecondSet = 0x20;  // bytes into SM_ADDR_BLOCK

// SM_CTRL_REG, written
inline constexpr u32 kCtrlProgram = 0x100;
inline constexpr u32 kCtrlCompare = 0x200;
inline constexpr u32 kCtrlCompareAlternate = 0x400;
inline constexpr u32 kCtrlReset = 0x10000;

// SM_CTRL_REG, read
inline constexpr u32 kStatusMask = 0xFF;  // all clear when the transfer is done
inline constexpr u32 kStatusBusy = 0x01;
inline constexpr u32 kStatusTimeoutShift = 4;
inline constexpr u32 kStatusTimeouts = 0xF0;  // a bit per DUT

// SM_COUNT_REG
inline constexpr u32 kCountAddressBytes = 0x7;
inline constexpr u32 kCountTwoCycleRead = 0x10;
inline constexpr u32 kCountInterleavedVerify = 0x20;
inline constexpr u32 kCountWidthMask = 0x700;
inline constexpr u32 kCountWidth8 = 0x300;
inline constexpr u32 kCountWidth16 = 0x400;
inline constexpr u32 kCountWaitStatesShift = 12;
inline constexpr u32 kCountWaitStatesMask = 0x7;  // after the shift

// SM_START_ADDR_REG
inline constexpr u32 kStartLengthMask = 0xFFFF;
inline constexpr u32 kStartBufferShift = 16;
inline constexpr u32 kStartSecondSet = 1U << 29;

// SM_BITERROR_REG holds a count per DUT, DUT 0 in the lowest bits.
inline constexpr u32 kBitErrorBits = 4;
inline constexpr u32 kBitErrorMax = 0xF;

// SM_BUSYWAIT_REG counts clocks.
inline constexpr u32 kClocksPerMicrosecond = 48;

}  // namespace nandgang::fpga
