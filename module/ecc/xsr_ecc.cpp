/*
 * Rotates the complemented parity pairs to start at a5 or a6, by bus width.
 */
#include "ecc/xsr_ecc.h"

#include "ecc/parity_core.h"

namespace nandgang {

EccCode<3> GetSAMECC(EccSector data, u32 word_size) {
    const u32 first_address_bit = word_size == 1 ? 5 : 6;
    return LowByteFirst<3>(ParitiesOf(data).Complemented().PairsFrom(first_address_bit));
}

}  // namespace nandgang
