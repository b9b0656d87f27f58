#include "ecc/parity_core.h"

namespace nandgang {

AddressParities ParitiesOf(EccSector data) {
    return ParitySums(data).Fold();
}

AddressParities ParitiesOf(EccBlock<256> data) {
    return ParitySums(data).Fold();
}

}  // namespace nandgang
