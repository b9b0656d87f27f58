// GBBM 2.2 for big-endian targets. The numbers in the control sectors are high byte first, and in the image's pages
// each sector's "written" mark changes places with the byte before it.
#include "bbm/registry.h"
#include "schemes/xsr/Gbbm22Scheme.h"

namespace nandgang {
namespace {

constexpr Gbbm2Format kFormat{
    .small_16bit = {SpareForm::EarlyMark, kDoubledSector},
    .large = {SpareForm::MarkCodeAndZero, kFourSectors},
    .order = ByteOrder::Big,
    .with_option_set = Exchanged::Spare,
};

constexpr u32 kMarkPairAt = 4;

class GBBM2_RFS121_DWSwap : public Gbbm22Scheme {
public:
    explicit GBBM2_RFS121_DWSwap(const SchemeArgs& args) : Gbbm22Scheme(args, kFormat) {
        dbgprintf("GBBM2_RFS121_DWSwap::ctor\n");
    }
    ~GBBM2_RFS121_DWSwap() override { dbgprintf("GBBM2_RFS121_DWSwap: dtor\n"); }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        const ServedPage served = Gbbm22Scheme::PageDataGet(blk, page, info);
        const ConstBytes bytes = served.data[0];
        if (blk < m_usUBABlkAmount) return ServedPage::Shared(WithMarksMoved(bytes));

        if (blk == m_usUBABlkAmount + kFirstUpcb && page == 0 && m_page_size == 1024) {
            dbgprintf("nAge = %2X%2X, nAltPCB = %2X%2X\n", bytes[8], bytes[9], bytes[10], bytes[11]);
        }
        return served;
    }

private:
    ConstBytes WithMarksMoved(ConstBytes image_page) {
        PageWriter copy(*this, m_image_page);
        copy.Copy(image_page);
        for (u32 sector = 0; sector < std::min(kLargePageSectors, m_spare_sz_bytes / kSectorSpareBytes); ++sector) {
            std::ranges::reverse(copy.Span(m_mainarea_sz_bytes + sector * kSectorSpareBytes + kMarkPairAt, 2));
        }
        return m_image_page;
    }

    HostArray<u8> m_image_page{Host(), m_page_sz_bytes};
};

}  // namespace

NANDGANG_SCHEME(BBMgr_GBBM2_RFS121_DWSwap, 132, "Samsung GBBM2.2 For PIA DWSwap", GBBM2_RFS121_DWSwap);

}  // namespace nandgang
