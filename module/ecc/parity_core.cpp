#include "ecc/parity_core.h"

namespace nandgang {
namespace {

template <std::size_t kSize>
u64 PackedParities(EccBlock<kSize> data) {
    const AddressParities parities = ParitySums(data).Fold();
    return parities.set | u64{parities.clear} << 32;
}

}  // namespace

u64 SetAndClearOf(EccSector data) {
    return PackedParities(data);
}

u64 SetAndClearOf(EccBlock<256> data) {
    return PackedParities(data);
}

}  // namespace nandgang
