// The parities of which every Hamming code here is a packing.
//
// Each data bit has the address 8 * byte offset + bit number: the address bits a0..a2 pick the bit in its byte
// (the column) and a3 upward pick the byte (the line). Address bit k has a pair of parities:
//
//   Sk   the XOR of the data bits whose address has bit k set
//   Ck   the XOR of the data bits whose address has bit k clear
//
// The headers of the codes give their layouts in these terms, bit 7 of a byte first; "ak" there is the pair Sk Ck.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#include "ecc/packing.h"

namespace nandgang {

inline constexpr u32 kColumnAddressBits = 3;
inline constexpr u32 kSectorAddressBits = 12;

constexpr u32 ParityOf(u32 value) {
    return static_cast<u32>(__builtin_parity(value));
}

// Bit k goes to bit 2k. The value has at most 16 bits.
constexpr u32 SpreadToEvenBits(u32 bits) {
    bits = (bits | bits << 8) & 0x00FF00FF;
    bits = (bits | bits << 4) & 0x0F0F0F0F;
    bits = (bits | bits << 2) & 0x33333333;
    return (bits | bits << 1) & 0x55555555;
}

// Bit k of `even` goes to bit 2k and bit k of `odd` to bit 2k + 1. Both have at most 16 bits.
constexpr u32 Interleave(u32 even, u32 odd) {
    return SpreadToEvenBits(even) | SpreadToEvenBits(odd) << 1;
}

struct AddressParities {
    u32 set;    // bit k is Sk
    u32 clear;  // bit k is Ck
    u32 address_bits;

    constexpr AddressParities Complemented() const {
        const u32 all = LowBitsMask(address_bits);
        return {set ^ all, clear ^ all, address_bits};
    }

    // The parities of the same data with each group of 2 or 4 bytes reversed. That inverts the lowest bits of
    // every byte offset, so their pairs change sides.
    constexpr AddressParities WithGroupsReversed(u32 group_bytes) const {
        const u32 change = (set ^ clear) & (group_bytes - 1) << kColumnAddressBits;
        return {set ^ change, clear ^ change, address_bits};
    }

    // The pairs side by side, Ck below Sk. That of address bit `first` is the lowest, and a0 follows the last.
    constexpr u32 PairsFrom(u32 first) const {
        // Every Ck is Sk, or every Ck is its complement: the two of a pair cover every bit once between them.
        const u32 width = LowBitsMask(2 * address_bits);
        const u32 set_bits = SpreadToEvenBits(set);
        const u32 pairs = set_bits << 1 | (((set ^ clear) & 1) != 0 ? set_bits ^ (0x55555555 & width) : set_bits);
        return (pairs >> 2 * first | pairs << 2 * (address_bits - first)) & width;
    }
};

// Adds up a block a word at a time, from its first word on, and folds the sums to single parities only when
// asked. A word has 64 bits where the processor's registers have and the block holds two such words or more,
// else 32.
template <std::size_t kSize>
class ParitySums {
public:
    static constexpr u32 kAddressBits = std::bit_width(8 * kSize - 1);

    // The block is read in ascending order, as the memory likes it, in groups of up to 16 words. A group is summed
    // as a balanced tree, so that no sum waits long on the one before. Above the group, the running XOR of all the
    // words before a group is taken at the start of each group: the words with index bit k set lie in runs
    // between multiples of 2^k, and the XOR of a run is that of the two running XORs at its ends. Inlined into
    // the code, the sums stay in registers up to the fold.
    [[gnu::always_inline]] explicit constexpr ParitySums(EccBlock<kSize> data) {
        // The first has constant subscripts, and stays in registers.
        std::array<Word, kGroupBits> inside_groups{};
        std::array<Word, kIndexBits - kGroupBits> at_group_starts{};
        Word before = 0;
        for (std::size_t group = 0; group < kWholeGroups; ++group) {
            if (group != 0) at_group_starts[std::countr_zero(group)] ^= before;
            before ^= AddRun<kGroupBits>(data, group * kGroupWords, inside_groups);
        }
        if constexpr (kTailWords != 0) {
            at_group_starts[std::countr_zero(kWholeGroups)] ^= before;
            before ^= AddRun<std::countr_zero(kTailWords)>(data, kWords - kTailWords, inside_groups);
        }
        m_all_words = before;

        std::ranges::copy(inside_groups, m_by_index_bit.begin());
        // A run that the end of the block cuts short ends at the XOR of all the words.
        Word at_multiples = 0;
#pragma GCC unroll 8
        for (u32 above = kIndexBits; above > kGroupBits; --above) {
            const u32 bit = above - 1;
            at_multiples ^= at_group_starts[bit - kGroupBits];
            m_by_index_bit[bit] = ((kWords - 1) >> bit & 1) != 0 ? at_multiples ^ m_all_words : at_multiples;
        }
    }

    // Addresses wider than the block needs give the parities of the block padded with zeros. Only the data bits
    // that `lanes` selects in each little-endian 32-bit word count.
    constexpr AddressParities Fold(u32 address_bits = kAddressBits, u32 lanes = ~u32{0}) const {
        const Word word_lanes = Word{lanes} * (~Word{0} / ~u32{0});  // in each half of a wide word
        const Word halved = HalvedParities(m_all_words & word_lanes);
        u32 set = 0;
#pragma GCC unroll 8
        for (u32 bit = 0; bit < kLaneBits; ++bit) set |= static_cast<u32>(halved >> ((1U << bit) - bit)) & 1U << bit;
#pragma GCC unroll 8
        for (u32 bit = 0; bit < kIndexBits; ++bit) {
            set |= ParityOf(m_by_index_bit[bit] & word_lanes) << (kLaneBits + bit);
        }

        // The two parities of a pair cover every bit once between them.
        const u32 clear = (halved & 1) != 0 ? set ^ LowBitsMask(address_bits) : set;
        return {set, clear, address_bits};
    }

    constexpr u8 XorOfBytes() const {
        Word folded = m_all_words;
        for (u32 half = 4 * sizeof(Word); half >= 8; half /= 2) folded ^= folded >> half;
        return static_cast<u8>(folded);
    }

private:
    static constexpr bool kWideWords = sizeof(std::uintptr_t) >= sizeof(u64) && kSize % sizeof(u64) == 0 && kSize >= 16;
    using Word = std::conditional_t<kWideWords, u64, u32>;
    static constexpr std::size_t kWordBytes = sizeof(Word);
    static_assert(kSize % kWordBytes == 0);
    static constexpr std::size_t kWords = kSize / kWordBytes;
    static constexpr u32 kGroupBits = std::min(static_cast<u32>(std::bit_width(kWords)) - 1, u32{4});
    static constexpr std::size_t kGroupWords = std::size_t{1} << kGroupBits;
    static constexpr std::size_t kWholeGroups = kWords / kGroupWords;
    static constexpr std::size_t kTailWords = kWords % kGroupWords;
    static_assert(kTailWords == 0 || std::has_single_bit(kTailWords), "a block ends in at most one shorter run");
    static constexpr u32 kLaneBits = std::countr_zero(8 * kWordBytes);
    static constexpr u32 kIndexBits = kAddressBits - kLaneBits;

    static constexpr u32 ParityOf(Word word) {
        if constexpr (sizeof(Word) == sizeof(u64)) {
            return static_cast<u32>(__builtin_parityll(word));
        } else {
            return nandgang::ParityOf(word);
        }
    }

    // The parities of a word's bits: in bit 0 of all, and in bit 2^k of those whose position has bit k set. Each
    // step folds the upper half of every part onto its lower half, and keeps the upper half for its own parity.
    static constexpr Word HalvedParities(Word word) {
#pragma GCC unroll 8
        for (u32 half = 4 * sizeof(Word); half > 0; half /= 2) {
            const Word lower_halves = ~Word{0} / ((Word{1} << half) + 1);
            word ^= word >> half & lower_halves;
        }
        return word;
    }

    static constexpr Word LoadWord(EccBlock<kSize> data, std::size_t at) {
        if constexpr (sizeof(Word) == sizeof(u64)) {
            const u8* p = &data[at];
            return u64{p[0]} | u64{p[1]} << 8 | u64{p[2]} << 16 | u64{p[3]} << 24 | u64{p[4]} << 32 | u64{p[5]} << 40 |
                   u64{p[6]} << 48 | u64{p[7]} << 56;
        } else {
            return LoadLe32(data, at);
        }
    }

    // Adds up 2^kBits words from a multiple of that: into [b] those whose index has bit b set. Returns the XOR of
    // them all. The halves are summed apart, and each sum takes the words of half a run at most.
    template <u32 kBits>
    [[gnu::always_inline]] static constexpr Word AddRun(EccBlock<kSize> data, std::size_t first_word,
                                                        std::array<Word, kGroupBits>& with_bit) {
        if constexpr (kBits == 0) {
            return LoadWord(data, first_word * kWordBytes);
        } else {
            const Word low = AddRun<kBits - 1>(data, first_word, with_bit);
            const Word high = AddRun<kBits - 1>(data, first_word + (std::size_t{1} << (kBits - 1)), with_bit);
            with_bit[kBits - 1] ^= high;
            return low ^ high;
        }
    }

    std::array<Word, kIndexBits> m_by_index_bit{};  // [k]: the XOR of the words whose index has bit k set
    Word m_all_words = 0;
};

// The parities of the two usual block sizes, compiled once for all the codes that pack them. The two masks come
// back as one integer, Sk in the low half: a structure of them would come back through memory, and each code would
// wait for it there. The width is then a constant of each code.
u64 SetAndClearOf(EccSector data);
u64 SetAndClearOf(EccBlock<256> data);

template <std::size_t kSize>
constexpr AddressParities UnpackedParities(u64 set_and_clear) {
    return {static_cast<u32>(set_and_clear), static_cast<u32>(set_and_clear >> 32), ParitySums<kSize>::kAddressBits};
}

inline AddressParities ParitiesOf(EccSector data) {
    return UnpackedParities<kSectorBytes>(SetAndClearOf(data));
}

inline AddressParities ParitiesOf(EccBlock<256> data) {
    return UnpackedParities<256>(SetAndClearOf(data));
}

}  // namespace nandgang
