// Hamming3B512, the usual three-byte Hamming code of a 512-byte sector (notation: parity_core.h).
//
//   byte 0   a6  a5 a4 a3
//   byte 1   a10 a9 a8 a7
//   byte 2   a2  a1 a0 a11
#pragma once

#include "ecc/block.h"

namespace nandgang {

// An erased sector gives 00 00 00, or FF FF FF when `inverted` complements every bit.
EccCode<3> EccGen3(EccSector data, bool inverted);

// The complemented form.
inline EccCode<3> EccGen_S(EccSector data) {
    return EccGen3(data, true);
}

// The complemented form under the names that it has in the targets' formats.
inline constexpr auto& GenSTEcc512 = EccGen_S;
inline constexpr auto& GetECC = EccGen_S;
inline constexpr auto& LLCalculateECC512 = EccGen_S;
inline constexpr auto& Make3ByteECC = EccGen_S;
inline constexpr auto& SamGBBMMakeECC512 = EccGen_S;
inline constexpr auto& fnMake3BYTEECC = EccGen_S;

// The plain form of a sector that is read as big-endian 32-bit words: a3 and a4 stand as Ck Sk.
EccCode<3> make_ecc_512(EccSector data);

// The complemented form of a shorter block, as if zeros filled it up to a sector.
EccCode<3> GenerateEcc(EccBlock<8> data);
EccCode<3> GenerateEcc(EccBlock<256> data);
inline EccCode<3> GenerateEcc(EccSector data) {
    return EccGen_S(data);
}

}  // namespace nandgang
