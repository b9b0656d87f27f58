#include "word_wise_hamming.h"

#include <bit>
#include <cstring>

namespace nandgang::bench {
namespace {

constexpr std::size_t kWordBytes = sizeof(u32);
constexpr std::size_t kFourBytes = 4 * kWordBytes;
constexpr std::size_t kGroupBytes = 4 * kFourBytes;  // a turn of the loop
constexpr u32 kGroupIndexBits = 4;                   // the bits of a word's index within its group

// In place and in the machine's own order, as a driver that is after speed reads its buffer.
u32 WordAt(const u8* at) {
    u32 word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

u32 Parity(u32 value) {
    return static_cast<u32>(__builtin_parity(value));
}

// Four values, by the two lowest bits of their place among them: the XOR of all four, of the two with bit 0 set and
// of the two with bit 1 set. Worked out once for four words, they give each of the sums of the lowest two index
// bits one XOR per four words in place of one per word.
struct Four {
    u32 all;
    u32 odd;
    u32 upper;
};

Four FourOf(u32 first, u32 second, u32 third, u32 fourth) {
    const u32 upper = third ^ fourth;
    return {first ^ second ^ upper, second ^ fourth, upper};
}

Four FourWordsAt(const u8* at) {
    return FourOf(WordAt(at), WordAt(at + kWordBytes), WordAt(at + 2 * kWordBytes), WordAt(at + 3 * kWordBytes));
}

// A block taken a word at a time: the XOR of all its words, and [k] that of the words whose index has bit k set.
template <std::size_t kSize>
struct WordSums {
    static constexpr u32 kIndexBits = std::countr_zero(kSize / kWordBytes);

    u32 all = 0;
    std::array<u32, kIndexBits> with_index_bit{};
};

// Sixteen words a turn: four fours of words, then the four of their XORs. The higher bits of a word's index are
// those of its group's number, so the group's XOR goes to the sums of the bits set in that. The loops over bits
// are unrolled here and below, so that every sum and shift is a constant and the sums stay in registers.
template <std::size_t kSize>
WordSums<kSize> SumsOf(EccBlock<kSize> data) {
    using Sums = WordSums<kSize>;
    Sums sums;
    for (u32 group = 0; group < kSize / kGroupBytes; ++group) {
        const u8* at = data.data() + group * kGroupBytes;
        const std::array<Four, 4> fours{FourWordsAt(at), FourWordsAt(at + kFourBytes), FourWordsAt(at + 2 * kFourBytes),
                                        FourWordsAt(at + 3 * kFourBytes)};
        sums.with_index_bit[0] ^= fours[0].odd ^ fours[1].odd ^ fours[2].odd ^ fours[3].odd;
        sums.with_index_bit[1] ^= fours[0].upper ^ fours[1].upper ^ fours[2].upper ^ fours[3].upper;
        const Four whole = FourOf(fours[0].all, fours[1].all, fours[2].all, fours[3].all);
        sums.with_index_bit[2] ^= whole.odd;
        sums.with_index_bit[3] ^= whole.upper;
#pragma GCC unroll 4
        for (u32 bit = kGroupIndexBits; bit < Sums::kIndexBits; ++bit) {
            if ((group >> (bit - kGroupIndexBits) & 1) != 0) sums.with_index_bit[bit] ^= whole.all;
        }
        sums.all ^= whole.all;
    }
    return sums;
}

u32 XorOfBytes(u32 word) {
    word ^= word >> 16;
    return (word ^ word >> 8) & 0xFF;
}

// The parity of the bits in the bytes whose offset has bit b set, at bit 2b.
template <std::size_t kSize>
u32 LineParities(const WordSums<kSize>& sums) {
    // Byte p of word i, counted from the word's lowest bits, lies at offset 4i + p on a little-endian machine: the
    // lowest two bits of an offset pick the byte in its word, and the higher ones are the word's index.
    const u32 odd_bytes = sums.all >> 8 & 0x00FF00FF;  // bytes 1 and 3
    const u32 upper_bytes = sums.all >> 16;            // bytes 2 and 3
    u32 lines = Parity(odd_bytes) | Parity(upper_bytes) << 2;
#pragma GCC unroll 8
    for (u32 bit = 0; bit < WordSums<kSize>::kIndexBits; ++bit) {
        lines |= Parity(sums.with_index_bit[bit]) << 2 * (bit + 2);
    }
    return lines;
}

// The parity of the bits whose number in their byte has bit c set, at bit 2c.
u32 ColumnParities(u32 every_byte) {
    constexpr std::array<u32, 3> kColumnsWithBit{0xAA, 0xCC, 0xF0};  // [c]: the bits whose number has bit c set
    u32 columns = 0;
#pragma GCC unroll 4
    for (u32 bit = 0; bit < kColumnsWithBit.size(); ++bit) {
        columns |= Parity(every_byte & kColumnsWithBit[bit]) << 2 * bit;
    }
    return columns;
}

// The pairs of `count` address bits as they are stored: the parity of the bits that have bit k set, at 2k + 1,
// and that of the others, at 2k, both complemented. A parity is 0 or 1, so three times it fills both places of its
// pair; the parity of all the bits then turns the lower one into that of the others.
u32 StoredPairs(u32 with_bit_at_even_places, u32 count, u32 total) {
    const u32 places = (u32{1} << 2 * count) - 1;
    const u32 pairs = with_bit_at_even_places * 3 ^ (total * 0x55555555 & places);
    return ~pairs & places;
}

}  // namespace

template <std::size_t kSize>
EccCode<3> WordWiseHamming(EccBlock<kSize> data) {
    static_assert(kSize == 256 || kSize == 512);
    const WordSums<kSize> sums = SumsOf(data);
    const u32 every_byte = XorOfBytes(sums.all);
    const u32 total = Parity(every_byte);
    const u32 lines = StoredPairs(LineParities(sums), std::countr_zero(kSize), total);
    const u32 columns = StoredPairs(ColumnParities(every_byte), 3, total);
    // The ninth bit of a sector's offsets takes the place of two filling ones.
    const u32 last = kSize == 512 ? lines >> 16 : 0b11;
    return {static_cast<u8>(lines >> 8), static_cast<u8>(lines), static_cast<u8>(columns << 2 | last)};
}

template EccCode<3> WordWiseHamming<256>(EccBlock<256> data);
template EccCode<3> WordWiseHamming<512>(EccBlock<512> data);

}  // namespace nandgang::bench
