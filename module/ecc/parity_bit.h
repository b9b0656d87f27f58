// The odd parity that a field of a FlashFX media header carries in one of its bits.
#pragma once

#include <bit>

#include "platform/types.h"

namespace nandgang {

// What becomes of a parity bit that is already set in a value that needs none.
enum class ParityBitForm {
    Setting,   // it stays
    Clearing,  // it is cleared
};

// Sets bit `kPosition` when the other bits hold an even number of ones.
template <u32 kPosition>
constexpr u32 InsertParityBit(u32 value, ParityBitForm form) {
    static_assert(kPosition < 32, "parity bit location invalid");
    constexpr u32 kParityBit = u32{1} << kPosition;
    const u32 others = value & ~kParityBit;
    if (std::popcount(others) % 2 == 0) return value | kParityBit;
    return form == ParityBitForm::Clearing ? others : value;
}

}  // namespace nandgang
