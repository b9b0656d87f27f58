#include "ecc/hamming_3b256.h"

#include "ecc/parity_core.h"

namespace nandgang {
namespace {

constexpr u32 kColumnPieceBits = 2 * kColumnAddressBits;

// The pieces in one integer, low in its lowest byte, then high, then columns 1 1: made whole before they are
// split, so that the bytes leave in one register.
u32 Pieces(const AddressParities& parities) {
    constexpr u32 kFiller = 0b11;
    const u32 pairs = parities.PairsFrom(0);
    const u32 lines = pairs >> kColumnPieceBits;
    const u32 columns = (pairs << 2 | kFiller) & 0xFF;
    return columns << 16 | lines;
}

template <std::size_t kSize>
EccCode<4> CodeAsWord(EccBlock<kSize> data) {
    const u32 pairs = ParitySums(data).Fold().PairsFrom(0);
    const u32 columns = pairs & LowBitsMask(kColumnPieceBits);
    return HighByteFirst<4>(columns << 16 | pairs >> kColumnPieceBits);
}

}  // namespace

EccCode<3> Make3BYTEECC(EccBlock<256> data) {
    return LowByteFirst<3>(Pieces(ParitiesOf(data)));
}

EccCode<3> Calculate_ecc_for_256B(EccBlock<256> data) {
    const u32 pieces = Pieces(ParitiesOf(data).Complemented());
    const u32 high_first = (pieces & 0xFF) << 8 | (pieces >> 8 & 0xFF);
    return LowByteFirst<3>((pieces & 0xFF0000) | high_first);
}

EccCode<3> fnCalECCFor256Byte(EccBlock<256> data) {
    return LowByteFirst<3>(Pieces(ParitiesOf(data).Complemented()));
}

EccCode<4> tools_calculate_ecc(EccBlock<128> data) {
    return CodeAsWord(data);
}

EccCode<4> tools_calculate_ecc(EccBlock<4> data) {
    return CodeAsWord(data);
}

}  // namespace nandgang
