// Byte order. Whatever goes to or comes from the flash is stored and loaded through these, so that every
// build writes the same bytes. The caller answers for the bounds; PageWriter and PageReader check them.
#pragma once

#include <algorithm>
#include <span>

#include "platform/types.h"

namespace nandgang {

using Bytes = std::span<u8>;
using ConstBytes = std::span<const u8>;

inline constexpr u8 kErasedByte = 0xFF;

enum class ByteOrder { Little, Big };

constexpr u16 LoadLe16(ConstBytes bytes, std::size_t at = 0) {
    return static_cast<u16>(bytes[at] | bytes[at + 1] << 8);
}

constexpr u16 LoadBe16(ConstBytes bytes, std::size_t at = 0) {
    return static_cast<u16>(bytes[at] << 8 | bytes[at + 1]);
}

constexpr u32 LoadLe32(ConstBytes bytes, std::size_t at = 0) {
    const u8* p = &bytes[at];
    return u32{p[0]} | u32{p[1]} << 8 | u32{p[2]} << 16 | u32{p[3]} << 24;
}

constexpr u32 LoadBe32(ConstBytes bytes, std::size_t at = 0) {
    const u8* p = &bytes[at];
    return u32{p[0]} << 24 | u32{p[1]} << 16 | u32{p[2]} << 8 | u32{p[3]};
}

// The stores keep the low bits of a value that is too wide for its field.
constexpr void StoreLe16(Bytes bytes, std::size_t at, u32 value) {
    bytes[at] = static_cast<u8>(value);
    bytes[at + 1] = static_cast<u8>(value >> 8);
}

constexpr void StoreBe16(Bytes bytes, std::size_t at, u32 value) {
    bytes[at] = static_cast<u8>(value >> 8);
    bytes[at + 1] = static_cast<u8>(value);
}

constexpr void StoreLe32(Bytes bytes, std::size_t at, u32 value) {
    StoreLe16(bytes, at, value);
    StoreLe16(bytes, at + 2, value >> 16);
}

constexpr void StoreBe32(Bytes bytes, std::size_t at, u32 value) {
    StoreBe16(bytes, at, value >> 16);
    StoreBe16(bytes, at + 2, value);
}

// Reverses each whole group of `width` bytes in place: 2 exchanges byte pairs, 4 turns 32-bit words round.
constexpr void ReverseGroups(Bytes bytes, std::size_t width) {
    for (; bytes.size() >= width; bytes = bytes.subspan(width)) std::ranges::reverse(bytes.first(width));
}

constexpr bool IsErased(ConstBytes bytes) {
    return std::ranges::all_of(bytes, [](u8 byte) { return byte == kErasedByte; });
}

}  // namespace nandgang
