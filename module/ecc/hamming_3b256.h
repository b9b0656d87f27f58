// Hamming3B256, the three-byte Hamming code of 256 bytes, in its stored forms (notation: parity_core.h).
// They are made of three pieces:
//
//   low       a6  a5 a4 a3
//   high      a10 a9 a8 a7
//   columns   a2  a1 a0
#pragma once

#include "ecc/block.h"

namespace nandgang {

// low, high, columns 1 1. Erased data gives 00 00 03.
EccCode<3> Make3BYTEECC(EccBlock<256> data);

// high, low, columns 1 1, with the parities complemented: the software ECC of Linux MTD.
EccCode<3> Calculate_ecc_for_256B(EccBlock<256> data);
inline constexpr auto& CalculateECCFor256Byte = Calculate_ecc_for_256B;

// low, high, columns 1 1, with the parities complemented.
EccCode<3> fnCalECCFor256Byte(EccBlock<256> data);

// 0x00, 0 0 columns, high, low. The pairs of address bits that the shorter block does not have are 0 0.
EccCode<4> tools_calculate_ecc(EccBlock<128> data);
EccCode<4> tools_calculate_ecc(EccBlock<4> data);

}  // namespace nandgang
