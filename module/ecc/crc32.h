// The 32-bit CRC of the PalmOne table page: polynomial 0x04C11DB7, high bit first.
#pragma once

#include "platform/bytes.h"

namespace nandgang {

// CRC-32/BZIP2 of all but the last four bytes, XORed with those four as a big-endian number. Zeros fill up data
// that is shorter than four bytes.
u32 calc_crc(ConstBytes data);

}  // namespace nandgang
