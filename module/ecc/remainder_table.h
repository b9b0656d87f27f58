// Division by a polynomial over GF(2), a byte at a time, for the CRCs and the BCH code.
#pragma once

#include <limits>

#include "platform/bytes.h"

namespace nandgang {

// For a register that shifts left. `polynomial` lacks its leading term and starts at the register's top bit.
template <typename Register>
constexpr std::array<Register, 256> HighBitFirstTable(Register polynomial) {
    constexpr int kWidth = std::numeric_limits<Register>::digits;
    std::array<Register, 256> table{};
    for (u32 byte = 0; byte < table.size(); ++byte) {
        auto remainder = static_cast<Register>(static_cast<Register>(byte) << (kWidth - 8));
        for (int bit = 0; bit < 8; ++bit) {
            const bool carry = remainder >> (kWidth - 1) != 0;
            remainder = static_cast<Register>(remainder << 1 ^ (carry ? polynomial : 0));
        }
        table[byte] = remainder;
    }
    return table;
}

// Runs `data` through such a register, which starts as `remainder`.
template <typename Register>
constexpr Register DivideHighBitFirst(const std::array<Register, 256>& table, Register remainder, ConstBytes data) {
    constexpr int kTopByteShift = std::numeric_limits<Register>::digits - 8;
    for (u8 byte : data) {
        const auto leaving = static_cast<u8>(remainder >> kTopByteShift);
        remainder = static_cast<Register>(remainder << 8 ^ table[leaving ^ byte]);
    }
    return remainder;
}

}  // namespace nandgang
