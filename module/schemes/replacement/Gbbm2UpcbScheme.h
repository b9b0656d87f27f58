// GBBM2 for images that bring their own control blocks, which are therefore read back too and left to the job to
// select. On large pages the generated sectors are laid over the image's, and both UPCB blocks are written.
#pragma once

#include "schemes/replacement/PlainGbbm2Scheme.h"

namespace nandgang {

class Gbbm2UpcbScheme : public PlainGbbm2Scheme {
public:
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
    Bytes PageDataGetRead(u32 blk, u32 page, ImagePageInfo& info) override;

protected:
    using PlainGbbm2Scheme::PlainGbbm2Scheme;

    void PCBBufferGenerate(u32 dut) override;

private:
    static constexpr const char* m_LPCB_location_str = "LPCB location in image file";

    enum class LpcbLocation { AfterSecondUpcb, LastBlock };

    void ReadOwnSettings() override;
    void SelectBlocks() override { CommitSelection(); }
    ServedPage GeneratedPageGet(u32 index, u32 page, ImagePageInfo& info) override;

    // The image's page for a logical block.
    Bytes ImagePageFor(u32 blk, u32 page, const ImagePageInfo& info);

    // A page from anywhere in the image: in place if the host has it ready, else a copy.
    Bytes PageDataGetExtra(u32 blk, u32 page, const ImagePageInfo& info);

    LpcbLocation m_LPCB_Location = LpcbLocation::AfterSecondUpcb;
    HostArray<u8> m_fetched_page{Host(), m_page_sz_bytes};
};

}  // namespace nandgang
