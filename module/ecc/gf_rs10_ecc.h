// The Reed-Solomon code of the OKNFS tables: six parity symbols in GF(2^10), with the roots alpha^0 to alpha^5.
//
//   message   a symbol per byte, each group of four bytes last to first; bits 0..7 of a byte are bits 9..2 of its
//             symbol
//   code      4 zero bits, then the parity symbols from the highest power down, each low bit first; the bytes fill
//             from their high bits
#pragma once

#include "ecc/block.h"

namespace nandgang {

inline constexpr std::size_t kGfRs10DataBytes = 520;

EccCode<8> GfRs10Ecc(EccBlock<kGfRs10DataBytes> data);

}  // namespace nandgang
