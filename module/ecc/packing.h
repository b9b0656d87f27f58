// Turns a code that was worked out as one integer into its stored bytes.
#pragma once

#include "ecc/block.h"

namespace nandgang {

constexpr u32 LowBitsMask(u32 count) {
    return (u32{1} << count) - 1;
}

template <std::size_t kSize, typename Integer>
constexpr EccCode<kSize> LowByteFirst(Integer value) {
    static_assert(kSize <= sizeof value);
    EccCode<kSize> code{};
    for (std::size_t i = 0; i < kSize; ++i) code[i] = static_cast<u8>(value >> 8 * i);
    return code;
}

template <std::size_t kSize, typename Integer>
constexpr EccCode<kSize> HighByteFirst(Integer value) {
    static_assert(kSize <= sizeof value);
    EccCode<kSize> code{};
    for (std::size_t i = 0; i < kSize; ++i) code[i] = static_cast<u8>(value >> 8 * (kSize - 1 - i));
    return code;
}

}  // namespace nandgang
