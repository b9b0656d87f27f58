// Fixed-width integers, and the gang of four devices under test (DUTs) that every layer works on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace nandgang {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

inline constexpr u32 kDutCount = 4;
inline constexpr u8 kAllDuts = 0x0F;

// For `for (u32 dut : kDuts)`.
inline constexpr std::array<u32, kDutCount> kDuts{0, 1, 2, 3};

template <typename T>
using PerDut = std::array<T, kDutCount>;

constexpr u8 DutBit(u32 dut) {
    return static_cast<u8>(1U << dut);
}

constexpr bool HasDut(u32 mask, u32 dut) {
    return (mask & DutBit(dut)) != 0;
}

// The sockets are numbered against the DUTs: DUT 0 sits in socket 4, DUT 3 in socket 1.
constexpr u32 SocketOfDut(u32 dut) {
    return kDutCount - dut;
}

constexpr u32 DutOfSocket(u32 socket) {
    return kDutCount - socket;
}

constexpr u32 DivideRoundingUp(u32 value, u32 divisor) {
    return value / divisor + (value % divisor != 0 ? 1 : 0);
}

}  // namespace nandgang
