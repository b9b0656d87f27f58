// Builds the pages that tests expect, mostly as the fields that differ from a ground. Whatever would reach past the
// end of a page throws std::out_of_range.
#pragma once

#include <stdexcept>

#include "ecc/block.h"
#include "support/SchemeRig.h"

namespace nandgang::test {

using PageFields = std::initializer_list<std::pair<u32, ByteVector>>;

template <typename Byte>
std::span<Byte> Stretch(std::span<Byte> page, std::size_t offset, std::size_t length) {
    if (offset > page.size() || length > page.size() - offset) throw std::out_of_range("past the page's end");
    return page.subspan(offset, length);
}

inline ByteVector Slice(ConstBytes page, std::size_t offset, std::size_t length) {
    const ConstBytes bytes = Stretch(page, offset, length);
    return {bytes.begin(), bytes.end()};
}

inline void Put(Bytes page, std::size_t offset, ConstBytes bytes) {
    std::ranges::copy(bytes, Stretch(page, offset, bytes.size()).begin());
}

inline ByteVector Overlaid(ByteVector page, std::size_t offset, const ByteVector& bytes) {
    Put(page, offset, bytes);
    return page;
}

inline ByteVector Overlaid(ByteVector page, PageFields fields) {
    for (const auto& [offset, bytes] : fields) Put(page, offset, bytes);
    return page;
}

// A page of 0xFF with these fields in it.
inline ByteVector PageWith(u32 size, PageFields fields) {
    return Overlaid(ByteVector(size, kErasedByte), fields);
}

// Cut or filled up to `size`.
inline ByteVector Padded(ByteVector bytes, std::size_t size, u8 fill = kErasedByte) {
    bytes.resize(size, fill);
    return bytes;
}

// With each group of so many bytes turned round.
inline ByteVector Reversed(ByteVector bytes, std::ptrdiff_t group) {
    for (auto at = bytes.begin(); bytes.end() - at >= group; at += group) std::reverse(at, at + group);
    return bytes;
}

inline ByteVector Swapped(ByteVector bytes) {
    return Reversed(std::move(bytes), 2);
}

// The input of a check code, and its result.
template <std::size_t kSize>
EccBlock<kSize> EccBlockAt(ConstBytes page, std::size_t offset = 0) {
    return Stretch(page, offset, kSize).template first<kSize>();
}

inline EccSector EccSectorOf(ConstBytes page, std::size_t index = 0) {
    return EccBlockAt<kSectorBytes>(page, index * kSectorBytes);
}

template <std::size_t kSize>
ByteVector AsVector(const std::array<u8, kSize>& code) {
    return {code.begin(), code.end()};
}

}  // namespace nandgang::test
