// The module's layer over the controller board and the FPGA, as far as it is not specific to NAND, and the
// module buffer from which the long-lived objects are taken.
#pragma once

#include "platform/ProgAPI.h"

namespace nandgang {

class LM_Phapi {
public:
    static void* AlignedBufGet(u32 size);
    static void AlignedBufFree(void* block);

    u16 ActiveDUTMaskGet();
    bool ActiveReadDUTGet(u16* dut);
    bool ActiveReadSocketGet(u16* socket);
};

extern LM_Phapi theLM_Phapi;

}  // namespace nandgang
