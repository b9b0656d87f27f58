// The bodies of platform/hardware.h on the MPC850. The registers lie in guarded, cache-inhibited space, where
// the core keeps loads and stores in order.
#pragma once

#include "platform/bytes.h"

namespace nandgang::hw {

[[gnu::always_inline]] inline u16 Read16(const volatile u16* reg) {
    return *reg;
}

[[gnu::always_inline]] inline void Write16(volatile u16* reg, u16 value) {
    *reg = value;
}

[[gnu::always_inline]] inline u32 Read32(const volatile u32* reg) {
    return *reg;
}

[[gnu::always_inline]] inline void Write32(volatile u32* reg, u32 value) {
    *reg = value;
}

inline void WriteRam(volatile u32* ram, ConstBytes words) {
    for (std::size_t at = 0; at < words.size(); at += sizeof(u32)) *ram++ = LoadBe32(words, at);
}

inline bool RamHolds(const volatile u32* ram, ConstBytes words) {
    for (std::size_t at = 0; at < words.size(); at += sizeof(u32)) {
        if (*ram++ != LoadBe32(words, at)) return false;
    }
    return true;
}

inline u32 ReadImmr() {
    u32 value = 0;
    asm volatile("mfspr %0, 638" : "=r"(value));
    return value;
}

inline u32 ReadMsr() {
    u32 value = 0;
    asm volatile("mfmsr %0" : "=r"(value));
    return value;
}

inline void WriteMsr(u32 value) {
    asm volatile("mtmsr %0" : : "r"(value) : "memory");
}

inline void CountingDelay(u32 turns) {
    // A counter in memory keeps each turn as slow as an unoptimised loop, for which the counts are chosen.
    volatile u32 turn = 0;
    while (turn < turns) turn = turn + 1;
}

}  // namespace nandgang::hw
