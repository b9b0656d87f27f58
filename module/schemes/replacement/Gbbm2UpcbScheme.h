// GBBM2 for images that bring their own control blocks, which are therefore read back too and left to the job to
// select. On large pages the generated sectors are laid over the image's, and both UPCB blocks are written.
#pragma once

#include "schemes/replacement/PlainGbbm2Scheme.h"

namespace nandgang {

class Gbbm2UpcbScheme : public PlainGbbm2Scheme {
public:
    // A read stores a page only within the range that the host has ready. An LPCB that belongs in the image's last
    // block is therefore read as that block, and the blocks between are passed over.
    u32 NumBlocksReadGet() override { return HasLpcbInLastBlock() ? m_dev_blocks : NumBlocksProgGet(); }
    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override;
    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override;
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

    bool HasLpcbInLastBlock() const { return m_LPCB_Location == LpcbLocation::LastBlock; }
    u32 LpcbLogicalBlock() const { return m_usUBABlkAmount + kLpcbBlock; }
    bool IsOnlyRead(u32 logical) {
        return BlockRange::Between(NumBlocksProgGet(), NumBlocksReadGet()).Contains(logical);
    }

    // A copy of a page from anywhere in the image.
    ConstBytes PageDataGetExtra(u32 blk, u32 page);

    LpcbLocation m_LPCB_Location = LpcbLocation::AfterSecondUpcb;
    HostArray<u8> m_fetched_page{Host(), m_page_sz_bytes};
};

}  // namespace nandgang
