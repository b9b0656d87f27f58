#include "ecc/pocketmory_bch.h"

#include "ecc/packing.h"
#include "ecc/remainder_table.h"

namespace nandgang {
namespace {

constexpr u32 kDegree = 53;

constexpr u64 MultiplyPolynomials(u64 left, u32 right) {
    u64 product = 0;
    for (; right != 0; right >>= 1, left <<= 1) {
        if ((right & 1) != 0) product ^= left;
    }
    return product;
}

constexpr u64 Generator() {
    // x + 1, and the minimal polynomials of alpha, alpha^3, alpha^5 and alpha^7.
    constexpr std::array<u32, 5> kFactors{0x3, 0x201B, 0x26B1, 0x2993, 0x274F};
    u64 generator = 1;
    for (u32 factor : kFactors) generator = MultiplyPolynomials(generator, factor);
    return generator;
}

static_assert(Generator() >> kDegree == 1);

constexpr auto kRemainders = HighBitFirstTable<u64>(Generator() << (64 - kDegree));

}  // namespace

EccCode<7> PocketMoryBch(ConstBytes data) {
    // The remainder lies at the top of the register, whose lowest byte stays empty.
    return HighByteFirst<7>(DivideHighBitFirst<u64>(kRemainders, 0, data) >> 8);
}

}  // namespace nandgang
