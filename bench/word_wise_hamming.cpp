#include "word_wise_hamming.h"

#include <cstring>

namespace nandgang::bench {
namespace {

// 1 where a byte has an even number of bits set: the stored parities are complemented.
constexpr std::array<u8, 256> kInverseParity = [] {
    std::array<u8, 256> table{};
    for (u32 byte = 0; byte < 256; ++byte) table[byte] = static_cast<u8>(__builtin_parity(byte) ^ 1);
    return table;
}();

// The blocks are read in place, a word at a time, as the code was made to.
u32 Load(const u8* at) {
    u32 word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

u32 Folded(u32 word) {
    word ^= word >> 16;
    word ^= word >> 8;
    return word & 0xFF;
}

u32 Next(const u8*& at) {
    const u32 word = Load(at);
    at += sizeof word;
    return word;
}

}  // namespace

// Sixteen words a turn. For an even N, rpN sums the bytes whose offset has bit N / 2 clear, and rpN + 1 those that
// have it set: the latter is the XOR of all the bytes with the former, so only the even ones are summed.
template <std::size_t kSize>
EccCode<3> WordWiseHamming(EccBlock<kSize> data) {
    static_assert(kSize == 256 || kSize == 512);
    constexpr bool kLong = kSize == 512;
    const u8* word = data.data();

    u32 par = 0;
    u32 rp4 = 0;
    u32 rp6 = 0;
    u32 rp8 = 0;
    u32 rp10 = 0;
    u32 rp12 = 0;
    u32 rp14 = 0;
    u32 rp16 = 0;
    for (u32 turn = 0; turn < kSize / 64; ++turn) {
        u32 cur = Next(word);
        u32 tmppar = cur;
        rp4 ^= cur;
        cur = Next(word);
        tmppar ^= cur;
        rp6 ^= tmppar;
        cur = Next(word);
        tmppar ^= cur;
        rp4 ^= cur;
        cur = Next(word);
        tmppar ^= cur;
        rp8 ^= tmppar;

        cur = Next(word);
        tmppar ^= cur;
        rp4 ^= cur;
        rp6 ^= cur;
        cur = Next(word);
        tmppar ^= cur;
        rp6 ^= cur;
        cur = Next(word);
        tmppar ^= cur;
        rp4 ^= cur;
        cur = Next(word);
        tmppar ^= cur;
        rp10 ^= tmppar;

        cur = Next(word);
        tmppar ^= cur;
        rp4 ^= cur;
        rp6 ^= cur;
        rp8 ^= cur;
        cur = Next(word);
        tmppar ^= cur;
        rp6 ^= cur;
        rp8 ^= cur;
        cur = Next(word);
        tmppar ^= cur;
        rp4 ^= cur;
        rp8 ^= cur;
        cur = Next(word);
        tmppar ^= cur;
        rp8 ^= cur;

        cur = Next(word);
        tmppar ^= cur;
        rp4 ^= cur;
        rp6 ^= cur;
        cur = Next(word);
        tmppar ^= cur;
        rp6 ^= cur;
        cur = Next(word);
        tmppar ^= cur;
        rp4 ^= cur;
        cur = Next(word);
        tmppar ^= cur;

        par ^= tmppar;
        if ((turn & 1) == 0) rp12 ^= tmppar;
        if ((turn & 2) == 0) rp14 ^= tmppar;
        if (kLong && (turn & 4) == 0) rp16 ^= tmppar;
    }

    rp4 = Folded(rp4);
    rp6 = Folded(rp6);
    rp8 = Folded(rp8);
    rp10 = Folded(rp10);
    rp12 = Folded(rp12);
    rp14 = Folded(rp14);
    rp16 = Folded(rp16);
    // Bytes 2 and 3 of each little-endian word have offset bit 1 set, bytes 1 and 3 bit 0.
    const u32 rp3 = Folded(par >> 16);
    const u32 rp2 = Folded(par & 0xFFFF);
    par ^= par >> 16;
    const u32 rp1 = par >> 8 & 0xFF;
    const u32 rp0 = par & 0xFF;
    par = (par ^ par >> 8) & 0xFF;
    const u32 rp5 = par ^ rp4;
    const u32 rp7 = par ^ rp6;
    const u32 rp9 = par ^ rp8;
    const u32 rp11 = par ^ rp10;
    const u32 rp13 = par ^ rp12;
    const u32 rp15 = par ^ rp14;
    const u32 rp17 = par ^ rp16;

    const auto bit = [](u32 parity_of, u32 shift) { return static_cast<u32>(kInverseParity[parity_of]) << shift; };
    const u32 lines_low =
        bit(rp7, 7) | bit(rp6, 6) | bit(rp5, 5) | bit(rp4, 4) | bit(rp3, 3) | bit(rp2, 2) | bit(rp1, 1) | bit(rp0, 0);
    const u32 lines_high = bit(rp15, 7) | bit(rp14, 6) | bit(rp13, 5) | bit(rp12, 4) | bit(rp11, 3) | bit(rp10, 2) |
                           bit(rp9, 1) | bit(rp8, 0);
    const u32 columns = bit(par & 0xF0, 7) | bit(par & 0x0F, 6) | bit(par & 0xCC, 5) | bit(par & 0x33, 4) |
                        bit(par & 0xAA, 3) | bit(par & 0x55, 2);
    const u32 last = kLong ? columns | bit(rp17, 1) | bit(rp16, 0) : columns | 3;
    return {static_cast<u8>(lines_high), static_cast<u8>(lines_low), static_cast<u8>(last)};
}

template EccCode<3> WordWiseHamming<256>(EccBlock<256> data);
template EccCode<3> WordWiseHamming<512>(EccBlock<512> data);

}  // namespace nandgang::bench
