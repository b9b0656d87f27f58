// The Hamming codes of the Block Map Format's remap table: one over a sector, and one over that code (notation:
// parity_core.h). Every parity is complemented; a pair marked ' stands as Ck Sk.
//
//            Make4BYTEECC         Make2BYTEECC
//   byte 0   a6  a5  a4' a3'      a4 a3 a2 a1
//   byte 1   a10 a9  a8  a7       a0 11 11 00
//   byte 2   a2  a1  a0  a11
//   byte 3   a11 a11 00  00
#pragma once

#include "ecc/block.h"

namespace nandgang {

EccCode<4> Make4BYTEECC(EccSector data);
EccCode<2> Make2BYTEECC(EccBlock<4> data);

}  // namespace nandgang
