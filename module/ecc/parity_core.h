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

#include "ecc/packing.h"

namespace nandgang {

inline constexpr u32 kColumnAddressBits = 3;
inline constexpr u32 kSectorAddressBits = 12;

constexpr u32 ParityOf(u32 value) {
    return static_cast<u32>(__builtin_parity(value));
}

// Bit k of `even` goes to bit 2k and bit k of `odd` to bit 2k + 1. Both have at most 16 bits.
constexpr u32 Interleave(u32 even, u32 odd) {
    const auto spread = [](u32 bits) {
        bits = (bits | bits << 8) & 0x00FF00FF;
        bits = (bits | bits << 4) & 0x0F0F0F0F;
        bits = (bits | bits << 2) & 0x33333333;
        return (bits | bits << 1) & 0x55555555;
    };
    return spread(even) | spread(odd) << 1;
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
        const u32 pairs = Interleave(clear, set);
        return (pairs >> 2 * first | pairs << 2 * (address_bits - first)) & LowBitsMask(2 * address_bits);
    }
};

// Adds up a block a 32-bit word at a time, and folds the sums to single parities only when asked.
template <std::size_t kSize>
class ParitySums {
public:
    static constexpr u32 kAddressBits = std::bit_width(8 * kSize - 1);

    // The running XOR from the end of the block down to word i holds every word from i on. Taken at each nonzero
    // multiple of 2^k, it counts word j in j / 2^k times: an odd number just when j has bit k set. So a word costs
    // two XORs, one into the running sum and one into the sum for the power of two that divides its index.
    explicit constexpr ParitySums(EccBlock<kSize> data) {
        // Both go by the trailing zeros of the index. The first has constant subscripts, and stays in registers.
        std::array<u32, kGroupBits> inside_groups{};
        std::array<u32, kIndexBits - kGroupBits> at_group_starts{};
        u32 running = 0;
        for (std::size_t group = kWords / kGroupWords; group-- > 0;) {
            const ConstBytes words = data.subspan(group * kGroupWords * kWordBytes, kGroupWords * kWordBytes);
#pragma GCC unroll 16
            for (std::size_t word = kGroupWords - 1; word > 0; --word) {
                running ^= LoadLe32(words, word * kWordBytes);
                inside_groups[std::countr_zero(word)] ^= running;
            }
            running ^= LoadLe32(words);
            if (group != 0) at_group_starts[std::countr_zero(group)] ^= running;
        }
        m_all_words = running;

        u32 at_multiples = 0;
#pragma GCC unroll 8
        for (u32 above = kIndexBits; above > 0; --above) {
            const u32 bit = above - 1;
            at_multiples ^= above > kGroupBits ? at_group_starts[bit - kGroupBits] : inside_groups[bit];
            m_by_index_bit[bit] = at_multiples;
        }
    }

    // Addresses wider than the block needs give the parities of the block padded with zeros. Only the data bits
    // that `lanes` selects in each little-endian word count.
    constexpr AddressParities Fold(u32 address_bits = kAddressBits, u32 lanes = ~u32{0}) const {
        const u32 all_words = m_all_words & lanes;
        u32 set = 0;
#pragma GCC unroll 8
        for (u32 bit = 0; bit < kLaneBits; ++bit) set |= ParityOf(all_words & kLanesWithBitSet[bit]) << bit;
#pragma GCC unroll 8
        for (u32 bit = 0; bit < kIndexBits; ++bit) set |= ParityOf(m_by_index_bit[bit] & lanes) << (kLaneBits + bit);

        // The two parities of a pair cover every bit once between them.
        const u32 clear = ParityOf(all_words) != 0 ? set ^ LowBitsMask(address_bits) : set;
        return {set, clear, address_bits};
    }

    constexpr u8 XorOfBytes() const {
        const u32 halves = m_all_words ^ m_all_words >> 16;
        return static_cast<u8>(halves ^ halves >> 8);
    }

private:
    static constexpr std::size_t kWordBytes = 4;
    static_assert(kSize % kWordBytes == 0);
    static constexpr std::size_t kWords = kSize / kWordBytes;
    static constexpr u32 kGroupBits = std::min(std::countr_zero(kWords), 4);
    static constexpr std::size_t kGroupWords = std::size_t{1} << kGroupBits;
    static constexpr u32 kLaneBits = 5;
    static constexpr u32 kIndexBits = kAddressBits - kLaneBits;
    static constexpr std::array<u32, kLaneBits> kLanesWithBitSet{0xAAAAAAAA, 0xCCCCCCCC, 0xF0F0F0F0, 0xFF00FF00,
                                                                 0xFFFF0000};

    std::array<u32, kIndexBits> m_by_index_bit;  // [k]: the XOR of the words whose index has bit k set
    u32 m_all_words;
};

// The parities of the two usual block sizes, compiled once for all the codes that pack them.
AddressParities ParitiesOf(EccSector data);
AddressParities ParitiesOf(EccBlock<256> data);

}  // namespace nandgang
