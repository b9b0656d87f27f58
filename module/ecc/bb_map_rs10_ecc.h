// The Reed-Solomon code of the bad-block map pages: eight parity symbols in GF(2^10), with the roots alpha^1 to
// alpha^8.
//
//   message   a symbol per byte
//   code      the parity symbols from the lowest power up, as one stream with the low bit first
#pragma once

#include "ecc/block.h"

namespace nandgang {

EccCode<10> BbMapRs10Ecc(EccSector data);

}  // namespace nandgang
