// GBBM2 without a partition sector of its own: where that would be, the LPCB block keeps what the image has there.
#pragma once

#include "schemes/replacement/Gbbm2Scheme.h"

namespace nandgang {

class PlainGbbm2Scheme : public Gbbm2Scheme {
protected:
    PlainGbbm2Scheme(const SchemeArgs& args, const Gbbm2Format& format) : Gbbm2Scheme(args, format, kGbbm2Places) {}

    void ReadOwnSettings() override;
    void PCBBufferGenerate(u32 dut) override;
    ServedPage GeneratedPageGet(u32 index, u32 page, ImagePageInfo& info) override;
};

}  // namespace nandgang
