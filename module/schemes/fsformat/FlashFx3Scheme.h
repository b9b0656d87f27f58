// FlashFX 3.0 over the whole device. On a 16-bit bus a block is bad when the low bytes of spare words 0 and 2
// are both marked.
#pragma once

#include "bbm/MarkProgram.h"
#include "schemes/fsformat/FlashFxScheme.h"

namespace nandgang {

class FlashFx3Scheme : public FlashFxScheme {
public:
    explicit FlashFx3Scheme(const SchemeArgs& args) : FlashFxScheme(args, kFormat) {}

    void Initialize() override {
        constexpr u32 kMarkCodes = 7;
        InitializeWholeDevice(ProportionalReserve(m_dev_blocks));
        if (m_dev_word_size == 2) {
            m_special_bbmark = MarkProgram(*this, kMarkCodes).Test(0, SBBM_AND_LOW).Test(2, SBBM_AND_LOW).Take();
        }
    }

private:
    static constexpr FlashFxFormat kFormat{
        .version = FlashFxFormat::Version::V3_0,
        .block_size = FlashFxFormat::BlockSize::Code,
        .parity = ParityBitForm::Clearing,
        .knows_large_pages = true,
        .states_reserve = true,
    };
};

}  // namespace nandgang
