// Inputs for the tests of the check codes, and a readable form of their results.
#pragma once

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace nandgang::test {

template <std::size_t kSize>
std::array<u8, kSize> Filled(u8 value) {
    std::array<u8, kSize> block;
    block.fill(value);
    return block;
}

template <std::size_t kSize>
std::array<u8, kSize> OneByte(std::size_t offset, u8 value) {
    std::array<u8, kSize> block{};
    block.at(offset) = value;
    return block;
}

// The same on every run and every processor.
template <std::size_t kSize>
std::vector<std::array<u8, kSize>> RandomBlocks(std::size_t count = 40) {
    std::mt19937 random(kSize);
    std::vector<std::array<u8, kSize>> blocks(count);
    for (auto& block : blocks) {
        for (u8& byte : block) byte = static_cast<u8>(random());
    }
    return blocks;
}

// Bit `index` of the bytes taken as a stream, low bit first or high bit first.
inline u32 LowFirstBit(ConstBytes bytes, std::size_t index) {
    return bytes[index / 8] >> index % 8 & 1U;
}

inline u32 HighFirstBit(ConstBytes bytes, std::size_t index) {
    return LowFirstBit(bytes, index ^ 7);
}

inline std::string Hex(ConstBytes bytes) {
    std::string text;
    for (u8 byte : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, text.empty() ? "%02X" : " %02X", byte);
        text += digits;
    }
    return text;
}

}  // namespace nandgang::test
