// Arithmetic in GF(2^n) by tables of powers and logarithms, which the compiler builds. Addition is XOR, and the
// primitive element, alpha, is x.
#pragma once

#include <bit>

#include "platform/types.h"

namespace nandgang {

// `kPolynomial` is the field's primitive polynomial, with its leading term.
template <u32 kPolynomial>
class GaloisField {
public:
    static constexpr u32 kSymbolBits = std::bit_width(kPolynomial) - 1;

    static constexpr u16 AlphaTo(u32 exponent) { return kTables.power[exponent % kOrder]; }

    static constexpr u16 Multiply(u16 left, u16 right) {
        if (left == 0 || right == 0) return 0;
        const u32 exponent = u32{kTables.log[left]} + kTables.log[right];
        return kTables.power[exponent < kOrder ? exponent : exponent - kOrder];
    }

private:
    static constexpr u32 kOrder = (u32{1} << kSymbolBits) - 1;

    struct Tables {
        std::array<u16, kOrder> power;
        std::array<u16, kOrder + 1> log;
    };

    static constexpr Tables kTables = [] {
        Tables tables{};
        u32 element = 1;
        for (u16 exponent = 0; exponent < kOrder; ++exponent) {
            tables.power[exponent] = static_cast<u16>(element);
            tables.log[element] = exponent;
            element <<= 1;
            if (element > kOrder) element ^= kPolynomial;
        }
        return tables;
    }();
};

using Gf512 = GaloisField<0x211>;   // x^9 + x^4 + 1
using Gf1024 = GaloisField<0x409>;  // x^10 + x^3 + 1

}  // namespace nandgang
