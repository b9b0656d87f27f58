// What the check codes take and give. A code takes a span of exactly the size that it covers and returns its
// bytes in the order in which they are stored.
#pragma once

#include <array>
#include <span>

#include "platform/bytes.h"

namespace nandgang {

inline constexpr std::size_t kEccSectorBytes = 512;

template <std::size_t kSize>
using EccBlock = std::span<const u8, kSize>;
using EccSector = EccBlock<kEccSectorBytes>;

template <std::size_t kSize>
using EccCode = std::array<u8, kSize>;

// Throws std::out_of_range unless `size` bytes from `offset` lie inside `bytes`.
ConstBytes CheckedSubspan(ConstBytes bytes, std::size_t offset, std::size_t size);

// Cuts a code's input out of a page. A scheme refuses a geometry that it cannot serve when it starts; the check
// here only keeps an oversight from becoming a code over foreign memory.
template <std::size_t kSize>
EccBlock<kSize> EccBlockAt(ConstBytes page, std::size_t offset = 0) {
    return CheckedSubspan(page, offset, kSize).template first<kSize>();
}

// The 512 bytes from 512 * index.
inline EccSector EccSectorOf(ConstBytes page, std::size_t index = 0) {
    return EccBlockAt<kEccSectorBytes>(page, index * kEccSectorBytes);
}

}  // namespace nandgang
