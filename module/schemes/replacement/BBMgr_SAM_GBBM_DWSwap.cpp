// For targets that read the map as 32-bit words in the opposite byte order: the finished page, check code and all,
// has each word reversed.
#include "bbm/registry.h"
#include "schemes/replacement/BBMgr_SAM_GBBM.h"

namespace nandgang {
namespace {

class BBMgr_Sam_GBBM_DWSwap : public BBMgr_Sam_GBBM {
public:
    using BBMgr_Sam_GBBM::BBMgr_Sam_GBBM;
    ~BBMgr_Sam_GBBM_DWSwap() override { dbgprintf("BBMgr_Sam_GBBM: dtor\n"); }

private:
    void CheckGeometry() const override {
        BBMgr_Sam_GBBM::CheckGeometry();
        RequireGeometry(m_page_sz_bytes % sizeof(u32) == 0, "pages of whole 32-bit words");
    }

    // The reversal brings the first byte of the code onto spare byte 5 of a small page, the mark of an 8-bit one.
    // It depends on the bad blocks, and the algorithm's image check, if the job has it on, refuses a map page
    // on a mark page whose byte there is not 0xFF.
    void BMPBufferGenerate(u32 dut, Bytes page) override {
        BBMgr_Sam_GBBM::BMPBufferGenerate(dut, page);
        ReverseGroups(page, sizeof(u32));
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_SAM_GBBM_DWSwap, 20, "Sam GBBM with DWORD swap", BBMgr_Sam_GBBM_DWSwap);

}  // namespace nandgang
