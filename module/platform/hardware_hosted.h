// platform/hardware.h away from the controller: whoever links the module supplies the board.
#pragma once

#include "platform/bytes.h"

namespace nandgang::hw {

u16 Read16(const volatile u16* reg);
void Write16(volatile u16* reg, u16 value);
u32 Read32(const volatile u32* reg);
void Write32(volatile u32* reg, u32 value);

void WriteRam(volatile u32* ram, ConstBytes words);
bool RamHolds(const volatile u32* ram, ConstBytes words);

u32 ReadImmr();
u32 ReadMsr();
void WriteMsr(u32 value);

void CountingDelay(u32 turns);

}  // namespace nandgang::hw
