#include "ecc/hamming_6b512w.h"

#include "ecc/parity_core.h"

namespace nandgang {
namespace {

constexpr u32 kEvenPlane = 0x55555555;
constexpr u32 kOddPlane = 0xAAAAAAAA;
constexpr u32 kPlaneAddressBits = kSectorAddressBits - 1;

AddressParities PlaneParities(const ParitySums<kSectorBytes>& sums, u32 plane, ByteOrder word_order) {
    AddressParities parities = sums.Fold(kSectorAddressBits, plane);
    if (word_order == ByteOrder::Big) parities = parities.WithGroupsReversed(sizeof(u16));

    // The sector's a0 only chooses the plane; the bits above it are the address within the plane.
    return {parities.set >> 1, parities.clear >> 1, kPlaneAddressBits};
}

}  // namespace

EccCode<6> Hamming6B512W(EccSector data, ByteOrder word_order) {
    const ParitySums sums(data);
    const AddressParities even = PlaneParities(sums, kEvenPlane, word_order);
    const AddressParities odd = PlaneParities(sums, kOddPlane, word_order);
    const u64 clear = Interleave(even.clear, odd.clear);
    const u64 set = Interleave(even.set, odd.set);
    return LowByteFirst<6>(set << 2 * kPlaneAddressBits | clear);
}

EccCode<6> EccCalculator(EccSector data) {
    const EccCode<6> code = Hamming6B512W(data, ByteOrder::Little);
    return {code[0], code[1], code[2], code[3], 0, 0};
}

EccCode<16> EccGen_IMI6B(EccSector data) {
    constexpr std::size_t kCodeOffset = 8;
    EccCode<6> code = Hamming6B512W(data, ByteOrder::Little);
    ReverseGroups(code, sizeof(u16));

    EccCode<16> spare;
    spare.fill(kErasedByte);
    std::ranges::copy(code, spare.begin() + kCodeOffset);
    return spare;
}

}  // namespace nandgang
