// The systematic Reed-Solomon encoder behind every such code here. The codes differ in field and generator, and
// in how bytes become symbols and symbols bytes.
#pragma once

#include "ecc/block.h"
#include "ecc/galois_field.h"

namespace nandgang {

// The generator has `kParitySymbols` roots: the consecutive powers of alpha from alpha^kFirstRoot.
template <typename Field, std::size_t kParitySymbols, u32 kFirstRoot>
class ReedSolomonEncoder {
public:
    // Coefficients, that of the highest power first.
    using Symbols = std::array<u16, kParitySymbols>;

    // Takes the next symbol of the message, which starts with its highest power.
    constexpr void Add(u16 symbol) {
        const u16 feedback = symbol ^ m_remainder.front();
        for (std::size_t i = 0; i < kParitySymbols; ++i) {
            const u16 shifted_in = i + 1 < kParitySymbols ? m_remainder[i + 1] : 0;
            m_remainder[i] = shifted_in ^ Field::Multiply(feedback, kGenerator[i + 1]);
        }
    }

    // The remainder of the message so far, times x^kParitySymbols, by the generator.
    constexpr const Symbols& Parity() const { return m_remainder; }

private:
    static constexpr std::array<u16, kParitySymbols + 1> kGenerator = [] {
        std::array<u16, kParitySymbols + 1> product{1};
        for (u32 factor = 0; factor < kParitySymbols; ++factor) {
            const u16 root = Field::AlphaTo(kFirstRoot + factor);
            for (std::size_t i = factor + 1; i > 0; --i) product[i] ^= Field::Multiply(product[i - 1], root);
        }
        return product;
    }();

    Symbols m_remainder{};
};

// Strings the symbols together, each low bit first, and fills the bytes from their low bits.
template <u32 kSymbolBits, std::size_t kCount>
constexpr EccCode<kSymbolBits * kCount / 8> PackLowBitFirst(const std::array<u16, kCount>& symbols) {
    static_assert(kSymbolBits * kCount % 8 == 0);
    EccCode<kSymbolBits * kCount / 8> code{};
    for (std::size_t bit = 0; bit < kSymbolBits * kCount; ++bit) {
        const u32 value = symbols[bit / kSymbolBits] >> bit % kSymbolBits & 1U;
        code[bit / 8] |= static_cast<u8>(value << bit % 8);
    }
    return code;
}

}  // namespace nandgang
