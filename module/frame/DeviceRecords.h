// The records by which a device file describes its device: those shared with the host, whose layout is the
// host's, and those that only the NAND algorithm reads.
#pragma once

#include "platform/ProgAPI.h"

namespace nandgang {

// DEVPARMS::FlagsA: options of the NAND bus.
namespace flags_a {
inline constexpr u32 kLargePage = 0x1;
inline constexpr u32 kMaskedWrites = 0x10;  // 8-bit writes with interrupts masked, and a second 30h on reads
inline constexpr u32 kTwoCycleRead = kLargePage | kMaskedWrites;  // either bit: 00h, address, 30h
inline constexpr u32 kMaskedAddressCycles = 0x100;
inline constexpr u32 kStatusAfterEachPage = 0x1000;  // rather than one page later
inline constexpr u32 kToggleCeBeforeAddress = 0x10000;
inline constexpr u32 kOwnReadyBit = 0x800000;  // the field below numbers the status byte's ready bit
inline constexpr u32 kReadyBitShift = 20;
inline constexpr u32 kReadyBitMask = 0x7;
}  // namespace flags_a

// DEVPARMS::FlagsB: resets and timing.
namespace flags_b {
inline constexpr u32 kResetBeforeProgram = 0x1;
inline constexpr u32 kResetAfterIdRead = 0x2;
inline constexpr u32 kResetBeforeRead = 0x4;
inline constexpr u32 kResetOnceAfterErase = 0x8;  // rather than after each block
inline constexpr u32 kResetAfterVerifyBlock = 0x10;
inline constexpr u32 kWriteFfOnSocketChange = 0x20;
inline constexpr u32 kResetBeforeMarkRead = 0x40;
inline constexpr u32 kPollDelayShift = 8;
inline constexpr u32 kPollDelayMask = 0xF;
}  // namespace flags_b

// DEVPARMS::FlagsC: organisation.
namespace flags_c {
inline constexpr u32 kEraseSchemeBlocksOnly = 0x1;
inline constexpr u32 kRepeatCommandAtPoll = 0x2;
inline constexpr u32 kNoSpeedUp = 0x4;
inline constexpr u32 kMarkInLastPage = 0x10;
inline constexpr u32 kMarkInSecondLastPage = 0x20;
inline constexpr u32 kMarkInFirstPage = 0x40;
inline constexpr u32 kMarkPages = 0x70;  // none set: pages 0 and 1
inline constexpr u32 kExtraDiesShift = 8;
inline constexpr u32 kExtraDiesMask = 0xF;
inline constexpr u32 SUBTRACT_STARTBLK = 0x1000;  // each die numbers its blocks from 0
inline constexpr u32 kMaskedVerifyAddress = 0x40000000;
inline constexpr u32 kSupply3First = 0x80000000;
}  // namespace flags_c

// DEVPARMS::BBMarkPos: the low byte is the mark's offset in the spare area.
inline constexpr u32 kBBMarkPosGiven = 0x8000;

struct DEVPARMS {
    u32 HostWord0;
    u32 AdapterNo;
    u16 HostWord8;
    u16 MfgId;
    u16 DevId;     // the one field that changes: it follows the selected die
    u8 DataWidth;  // 8 or 16 bits
    u8 Reserved;
    u32 DeviceBytes;  // with the spare areas
    u32 NumSectors;
    u16 PinCount;
    u16 Supply1Level;
    u16 Supply2Level;
    u16 Supply3Level;
    u32 HostWord32;
    u32 EraseTimeout;  // status polls
    u32 ProgTimeout;   // status polls
    u32 HostWord44;
    u32 BBMarkPos;
    u32 FlagsA;
    u32 FlagsB;
    u32 FlagsC;
    std::array<u32, 5> HostWords64;

    // Whether any of the bits is set.
    constexpr bool HasA(u32 bits) const { return (FlagsA & bits) != 0; }
    constexpr bool HasB(u32 bits) const { return (FlagsB & bits) != 0; }
    constexpr bool HasC(u32 bits) const { return (FlagsC & bits) != 0; }

    constexpr u16 ReadyBit() const {
        constexpr u16 kUsualReadyBit = 0x40;
        if (!HasA(flags_a::kOwnReadyBit)) return kUsualReadyBit;
        return static_cast<u16>(1U << (FlagsA >> flags_a::kReadyBitShift & flags_a::kReadyBitMask));
    }

    constexpr u32 PollDelayMicroseconds() const {
        constexpr u32 kStep = 50;
        return kStep * ((1U << (FlagsB >> flags_b::kPollDelayShift & flags_b::kPollDelayMask)) - 1);
    }

    constexpr u32 DieCount() const { return (FlagsC >> flags_c::kExtraDiesShift & flags_c::kExtraDiesMask) + 1; }
};
static_assert(sizeof(DEVPARMS) == 84 && offsetof(DEVPARMS, DeviceBytes) == 16 && offsetof(DEVPARMS, FlagsA) == 52);

// Kept for the host, which alone knows its fields.
struct DEVPARMS_64;

// One entry per package pin, from pin 1.
struct DEVPINS {
    u32 PinFunction;
    u32 PinKind;  // a PIN_KIND_E
};

inline constexpr u32 kPinNotConnected = 0x1F;
inline constexpr u32 kPinIsChipEnable = 0x10000;

// One entry per sector, which is a NAND block with its spare areas: its first and last address in the image.
struct DEVSECTORS {
    u32 SectorStart;
    u32 SectorEnd;
};

// Runs of equal sectors, in place of DEVSECTORS. An entry with a size or count of 0 ends the table.
struct DEVSECTORGROUPS {
    u64 GroupStart;
    u32 SectorSize;
    u32 SectorCount;
};

struct SectorExtent {
    u64 address = 0;
    u32 size = 0;
};

// Both 0 for a sector beyond the end of the table.
constexpr SectorExtent FindSector(const DEVSECTORGROUPS* group, u32 sector) {
    for (; sector >= group->SectorCount; ++group) {
        if (group->SectorCount == 0 || group->SectorSize == 0) return {};
        sector -= group->SectorCount;
    }
    return {group->GroupStart + u64{sector} * group->SectorSize, group->SectorSize};
}

// The older NAND record, without pins.
struct StdNandParams {
    u32 DevBlocks;
    u32 NumBlocks;  // covered by the image and the scheme
    u32 PagesPerBlock;
    u32 BlkBadMax;
    u32 PageMainSize;  // bus words
    u32 SpareSize;     // bus words
    u32 AleStyle;      // the address-cycle style, 0 to 7
    u32 ReadTimeout;   // status polls
    u32 ResetTimeout;  // status polls
};

// StdNandParams with the pins. It repeats the fields so that a device file can initialise them by name.
struct StdNandParamsPins {
    u32 DevBlocks;
    u32 NumBlocks;
    u32 PagesPerBlock;
    u32 BlkBadMax;
    u32 PageMainSize;
    u32 SpareSize;
    u32 AleStyle;
    u32 ReadTimeout;
    u32 ResetTimeout;
    PIN_NAME_E PinWE;
    PIN_NAME_E PinRE;
    PIN_NAME_E PinALE;
    PIN_NAME_E PinCLE;
    PIN_NAME_E PinCE;
    PIN_NAME_E PinSE;
    const char* BBTypeSettingName;  // the setting that selects the scheme; null: the usual one
    u32 SectorOffset;               // added to a block number in the host's block selection
    u8 Reserved;
    u8 WaitStates;  // of the speed-up engine, 0 to 7
};

// One entry per die.
struct NandDieInfo {
    u32 DieDevId;
    PIN_NAME_E DieCEPin;
    u32 DieFirstBlock;
    u32 DieLastBlock;
    std::array<u32, 4> Reserved;
};

struct NAND_OTP_Entry {
    u32 OtpSectorIndex;  // the host's sector
    u32 OtpBlock;
    u32 OtpPage;
    u32 OtpColumn;
};

struct NAND_OTP_Info {
    static constexpr u8 kExitAfterRead = 0x1;  // also after verify and blank check
    static constexpr u8 kExitAfterProgram = 0x2;

    u32 EntryCount;
    u8 EntryCmdLen;
    std::array<u8, 14> EntryCmd;  // the commands that enter the OTP area
    u8 ExitFlags;
    u8 ReadExitCmd;
    u8 ProgExitCmd;
    const NAND_OTP_Entry* OtpEntries;
};

// The model numbers of the socket adapters that need special treatment. They are configuration: set them to
// the numbers of the adapters in use.
namespace adapter {

// These wire the control pins in one fixed way and are driven in the FPGA's legacy mode.
inline constexpr std::array<u32, 24> kLegacy{101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112,
                                             113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124};
inline constexpr u32 kTsop48 = kLegacy[0];
inline constexpr u32 kStandard = 200;  // needs nothing special
inline constexpr u32 kSeOnAdx9 = 201;
inline constexpr u32 kWithoutAdx19 = 202;

constexpr bool IsLegacy(u32 adapter_no) {
    for (u32 legacy : kLegacy) {
        if (legacy == adapter_no) return true;
    }
    return false;
}

}  // namespace adapter

}  // namespace nandgang
