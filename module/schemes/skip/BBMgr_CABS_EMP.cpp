// The EMP file system from the fourth good block on. A page whose own ECC is wrong is not programmed.
#include "bbm/pages.h"
#include "bbm/registry.h"
#include "ecc/hamming_3b512.h"
#include "schemes/skip/EmpScheme.h"

namespace nandgang {
namespace {

constexpr u32 kBlocksLeftOut = 3;

// Spare bytes 11 to 22 hold the codes of the first four sectors.
constexpr u32 kFirstCodeOffset = 11;
constexpr u32 kCodeBytes = 3;

class BBMgr_CABS_EMP : public EmpScheme {
public:
    explicit BBMgr_CABS_EMP(const SchemeArgs& args) : EmpScheme(args, kBlocksLeftOut) {}
    ~BBMgr_CABS_EMP() override { dbgprintf("BBMgr_CABS_EMP:\tdtor\n"); }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        const ConstBytes data = ImagePage(blk, page, info);
        const bool programming = CurrentOperation() == HOST_OP_PROGRAM;
        if (programming && !CompareSpareValue(data.first(m_mainarea_sz_bytes), data.subspan(m_mainarea_sz_bytes))) {
            RaiseError(ERR_CONFIG, "\tECC\tvalue does not match with data file\ton blk:%u, page:%u\n", blk, page);
        }
        return ServedPage::Shared(data);
    }

private:
    // On a smaller page, only the sectors that it has count.
    bool CompareSpareValue(ConstBytes main, ConstBytes spare) const {
        for (u32 sector = 0; sector < kLargePageSectors; ++sector) {
            const u32 offset = kFirstCodeOffset + sector * kCodeBytes;
            if (sector >= main.size() / kSectorBytes || offset + kCodeBytes > spare.size()) break;
            const EccCode<kCodeBytes> code = LLCalculateECC512(PageReader(*this, main).Sector(sector * kSectorBytes));
            if (!std::ranges::equal(code, spare.subspan(offset, kCodeBytes))) return false;
        }
        return true;
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_CABS_EMP, 121, "Skip with CABS File System", BBMgr_CABS_EMP);

}  // namespace nandgang
