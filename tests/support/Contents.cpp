#include "support/Contents.h"

namespace nandgang::test {
namespace {

// FNV-1a, a word at a time. Every step can be undone, so pages that differ in one word never collide.
u64 Digest(ConstBytes page) {
    constexpr u64 kPrime = 0x100000001B3;
    u64 digest = 0xCBF29CE484222325;
    for (; page.size() >= sizeof(u32); page = page.subspan(sizeof(u32))) digest = (digest ^ LoadLe32(page)) * kPrime;
    for (u8 byte : page) digest = (digest ^ byte) * kPrime;
    return digest;
}

}  // namespace

Contents ContentsOf(const sim::NandChip& chip) {
    Contents contents;
    for (const sim::PageAddress& at : chip.WrittenPages()) contents[at] = Digest(chip.Page(at.block, at.page));
    return contents;
}

std::optional<sim::PageAddress> FirstDifference(const Contents& one, const Contents& other) {
    const auto [in_one, in_other] = std::ranges::mismatch(one, other);
    if (in_one == one.end() && in_other == other.end()) return std::nullopt;
    if (in_one == one.end()) return in_other->first;
    if (in_other == other.end()) return in_one->first;
    return std::min(in_one->first, in_other->first);
}

}  // namespace nandgang::test
