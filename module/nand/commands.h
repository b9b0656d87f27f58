// The NAND command set and status bits, as far as the algorithm uses them.
#pragma once

#include "platform/types.h"

namespace nandgang::nand {

inline constexpr u8 kRead = 0x00;
inline constexpr u8 kProgramConfirm = 0x10;
inline constexpr u8 kReadConfirm = 0x30;  // large pages only
inline constexpr u8 kReadSpare = 0x50;    // small pages only
inline constexpr u8 kErase = 0x60;
inline constexpr u8 kReadStatus = 0x70;
inline constexpr u8 kProgram = 0x80;
inline constexpr u8 kReadId = 0x90;
inline constexpr u8 kEraseConfirm = 0xD0;
inline constexpr u8 kReset = 0xFF;

inline constexpr u16 kStatusFailed = 0x01;
inline constexpr u16 kStatusNotProtected = 0x80;

inline constexpr u16 kErasedWord = 0xFFFF;

// Compare masks: the bits that are set are ignored.
inline constexpr u16 kCompareWord = 0x0000;
inline constexpr u16 kCompareLowByte = 0xFF00;
inline constexpr u16 kCompareHighByte = 0x00FF;

}  // namespace nandgang::nand
