// The odd parity that a field of a FlashFX media header carries in its top bit.
#pragma once

#include <bit>
#include <concepts>
#include <limits>

namespace nandgang {

// What becomes of a top bit that is already set in a value whose other bits need none.
enum class ParityBitForm { Setting /* it stays */, Clearing /* it is cleared */ };

// Sets the top bit when the other bits hold an even number of ones.
template <std::unsigned_integral Field>
constexpr Field InsertParityBit(Field value, ParityBitForm form) {
    constexpr Field kOtherBits = std::numeric_limits<Field>::max() >> 1;
    const Field others = value & kOtherBits;
    if (std::popcount(others) % 2 == 0) return static_cast<Field>(value | ~kOtherBits);
    return form == ParityBitForm::Clearing ? others : value;
}

}  // namespace nandgang
