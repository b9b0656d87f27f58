// The BCH code of the PocketMory file system, over GF(2^13); it corrects four bits.
//
//   message   the bytes in order, each high bit first
//   code      the 53 bits of the remainder from the highest power down, then three zero bits
#pragma once

#include "ecc/block.h"

namespace nandgang {

EccCode<7> PocketMoryBch(ConstBytes data);

}  // namespace nandgang
