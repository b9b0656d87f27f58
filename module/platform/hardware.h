// The one seam to the hardware. Every register access goes through these functions of `nandgang::hw`:
//
//   Read16, Write16, Read32, Write32   one bus cycle each, in program order
//   WriteRam, RamHolds                 fill block RAM, or check it, with a cycle per 32-bit word, high byte first
//   ReadImmr                           the special register that locates the processor's internal memory map
//   ReadMsr, WriteMsr                  the machine-state register
//   CountingDelay                      at least that many turns of an empty loop
//
// The build picks their bodies: instructions on the controller, calls into a simulated board elsewhere.
#pragma once

#include "platform/types.h"

#ifdef NANDGANG_CONTROLLER
#include "platform/hardware_controller.h"
#else
#include "platform/hardware_hosted.h"
#endif

namespace nandgang::hw {

// The memory controller's base (BR) and option (OR) registers, as offsets into the internal memory map.
inline constexpr u32 kImmrBaseMask = 0xFFFF0000;
inline constexpr u32 kBr0Offset = 0x100;
inline constexpr u32 kOr0Offset = 0x104;
inline constexpr u32 kBr3Offset = 0x118;
inline constexpr u32 kOr3Offset = 0x11C;

// The FPGA's place in a base register, and the fields of its option register.
inline constexpr u32 kBrAddressMask = 0xFFF00000;
inline constexpr u32 kFpgaBusAddress = 0xFA400000;
inline constexpr u32 kOrWaitStatesShift = 4;
inline constexpr u32 kOrWaitStatesMask = 0xF << kOrWaitStatesShift;
inline constexpr u32 kOrAddressMaskBit15 = 0x8000;

// The 16-bit free-running counter of CPM timer 1.
inline constexpr std::uintptr_t kTimerCounterAddress = 0xFA20099C;

inline constexpr u32 kMsrExternalInterrupts = 0x8000;

// The register at a bus address. Only the functions above may follow the pointer.
template <typename Word>
volatile Word* RegisterAt(std::uintptr_t address) {
    return reinterpret_cast<volatile Word*>(address);  // NOLINT(performance-no-int-to-ptr)
}

inline std::uintptr_t AddressOf(const volatile void* reg) {
    return reinterpret_cast<std::uintptr_t>(reg);
}

// Read, modify, write.
inline void SetBits(volatile u16* reg, u32 bits) {
    Write16(reg, static_cast<u16>(Read16(reg) | bits));
}

inline void ClearBits(volatile u16* reg, u32 bits) {
    Write16(reg, static_cast<u16>(Read16(reg) & ~bits));
}

inline void SetBits(volatile u32* reg, u32 bits) {
    Write32(reg, Read32(reg) | bits);
}

inline void ClearBits(volatile u32* reg, u32 bits) {
    Write32(reg, Read32(reg) & ~bits);
}

template <typename Word>
void AssignBits(volatile Word* reg, u32 bits, bool set) {
    if (set) {
        SetBits(reg, bits);
    } else {
        ClearBits(reg, bits);
    }
}

// Masks external interrupts for its lifetime, if `wanted`. Guards may nest.
class InterruptGuard {
public:
    explicit InterruptGuard(bool wanted = true) : m_masked(wanted && (ReadMsr() & kMsrExternalInterrupts) != 0) {
        if (m_masked) WriteMsr(ReadMsr() & ~kMsrExternalInterrupts);
    }

    ~InterruptGuard() {
        if (m_masked) WriteMsr(ReadMsr() | kMsrExternalInterrupts);
    }

    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    bool m_masked;
};

}  // namespace nandgang::hw
