// GBBM 2.2: GBBM2 with a partition sector and six control blocks. Two at the bottom of the reserve stay blank; then
// come a pair of UPCB blocks and, at the top, a pair of LPCB blocks.
#pragma once

#include "schemes/replacement/Gbbm2PiaScheme.h"

namespace nandgang {

// The place of each generated block.
inline constexpr std::array kGbbm22Places{kBottom1st, kBottom2nd, kBottom3rd, kBottom4th, kTop1st, kTop2nd};

// The generated blocks that may have content, by their index in kGbbm22Places.
inline constexpr u32 kFirstUpcb = 2;
inline constexpr u32 kSecondUpcb = 3;
inline constexpr u32 kFirstLpcb = 4;
inline constexpr u32 kSecondLpcb = 5;

class Gbbm22Scheme : public Gbbm2PiaScheme {
public:
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }

protected:
    Gbbm22Scheme(const SchemeArgs& args, const Gbbm2Format& format) : Gbbm2PiaScheme(args, format, kGbbm22Places) {}

    void SelectBlocks() override;
    void PrepareDevice(u32 dut) override;

    // Writes the first block of each pair.
    void PCBBufferGenerate(u32 dut) override;
};

}  // namespace nandgang
