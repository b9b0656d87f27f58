// Hamming6B512W, the six-byte code of a sector of 256 16-bit words. The even and the odd bits of the words are two
// planes of 256 bytes, each with the parities S0..S10 and C0..C10 of parity_core.h. Every entry below is two bits,
// the odd plane's parity and then the even plane's. Nothing is complemented: erased data gives zeros.
//
//   byte 0   C3 C2  C1 C0        byte 3   S4 S3 S2  S1
//   byte 1   C7 C6  C5 C4        byte 4   S8 S7 S6  S5
//   byte 2   S0 C10 C9 C8        byte 5   00 00 S10 S9
#pragma once

#include "ecc/block.h"

namespace nandgang {

EccCode<6> Hamming6B512W(EccSector data, ByteOrder word_order);

// `word_size` is the bus width in bytes, 1 or 2: the words are little-endian on an 8-bit bus, else big-endian.
inline EccCode<6> ECC_Monahans_6BYTE(EccSector data, u32 word_size) {
    return Hamming6B512W(data, word_size == 1 ? ByteOrder::Little : ByteOrder::Big);
}

// Bytes 0 to 3 of the code of little-endian words, then two zeros.
EccCode<6> EccCalculator(EccSector data);

// A whole spare area: 0xFF, but for bytes 1, 0, 3, 2, 5, 4 of the code of little-endian words at 8 to 13.
EccCode<16> EccGen_IMI6B(EccSector data);

}  // namespace nandgang
