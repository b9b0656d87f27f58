// The 16-bit CRC with the polynomial x^16 + x^12 + x^5 + 1, in either bit order.
#pragma once

#include "platform/bytes.h"

namespace nandgang {

enum class MTH_crc_opt_type {
    HighBitFirst,  // 0x1021; from 0xFFFF this is CRC-16/CCITT-FALSE
    Reflected,     // 0x8408; from 0xFFFF this is CRC-16/MCRF4XX
};

// Continues `crc` over `data`. There is no final XOR.
u16 MTH_crc16_blk_update(ConstBytes data, u16 crc, MTH_crc_opt_type option);

}  // namespace nandgang
