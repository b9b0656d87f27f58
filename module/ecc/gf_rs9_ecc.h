// The Reed-Solomon code of the i.MX35 flash controller: eight parity symbols in GF(2^9), with the roots alpha^1 to
// alpha^8. Both sides are complemented, so that an erased sector is a codeword.
//
//   message   the complemented bytes as one stream, low bit first, cut into 9-bit symbols; zeros fill the last one
//   code      the parity symbols from the highest power down as such a stream, complemented
#pragma once

#include "ecc/block.h"

namespace nandgang {

// The code fills the rest of a 528-byte sector.
inline constexpr std::size_t kGfRs9DataBytes = 519;

EccCode<9> GfRs9Ecc(EccBlock<kGfRs9DataBytes> data);

}  // namespace nandgang
