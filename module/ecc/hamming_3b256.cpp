#include "ecc/hamming_3b256.h"

#include "ecc/parity_core.h"

namespace nandgang {
namespace {

constexpr u32 kColumnPieceBits = 2 * kColumnAddressBits;

EccCode<3> PackLowFirst(const AddressParities& parities) {
    constexpr u32 kFiller = 0b11;
    const u32 pairs = parities.PairsFrom(0);
    const u32 lines = pairs >> kColumnPieceBits;
    return {static_cast<u8>(lines), static_cast<u8>(lines >> 8), static_cast<u8>(pairs << 2 | kFiller)};
}

template <std::size_t kSize>
EccCode<4> CodeAsWord(EccBlock<kSize> data) {
    const u32 pairs = ParitySums(data).Fold().PairsFrom(0);
    const u32 columns = pairs & LowBitsMask(kColumnPieceBits);
    return HighByteFirst<4>(columns << 16 | pairs >> kColumnPieceBits);
}

}  // namespace

EccCode<3> Make3BYTEECC(EccBlock<256> data) {
    return PackLowFirst(ParitiesOf(data));
}

EccCode<3> Calculate_ecc_for_256B(EccBlock<256> data) {
    const auto [low, high, columns] = fnCalECCFor256Byte(data);
    return {high, low, columns};
}

EccCode<3> fnCalECCFor256Byte(EccBlock<256> data) {
    return PackLowFirst(ParitiesOf(data).Complemented());
}

EccCode<4> tools_calculate_ecc(EccBlock<128> data) {
    return CodeAsWord(data);
}

EccCode<4> tools_calculate_ecc(EccBlock<4> data) {
    return CodeAsWord(data);
}

}  // namespace nandgang
