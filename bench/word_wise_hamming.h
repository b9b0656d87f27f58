// For comparison only: the three-byte Hamming code computed as Linux's MTD layer does, a 32-bit word at a time in the
// machine's own byte order, and folded through a parity table at the end. Its 256-byte form is the module's
// Calculate_ecc_for_256B on a little-endian machine.
#pragma once

#include "ecc/block.h"

namespace nandgang::bench {

template <std::size_t kSize>
EccCode<3> WordWiseHamming(EccBlock<kSize> data);

}  // namespace nandgang::bench
