// FlashFX 1.11 with the image one block further up: block 0 is never written, and the last user block lies on the
// first block of the reserve.
#include "bbm/registry.h"
#include "schemes/fsformat/FlashFxScheme.h"

namespace nandgang {
namespace {

constexpr u32 kSkippedBlocks = 1;

class BBMgr_FFX_Custom : public FlashFxScheme {
public:
    explicit BBMgr_FFX_Custom(const SchemeArgs& args) : FlashFxScheme(args, FlashFxFormat{}, kSkippedBlocks) {}
    ~BBMgr_FFX_Custom() override { dbgprintf("BBMgr_FFX_Custom: dtor\n"); }

    void Initialize() override { InitializeWholeDevice(SteppedReserve(m_dev_blocks)); }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_FFX_Custom, 100, "1Blk Skip and FFX", BBMgr_FFX_Custom);

}  // namespace nandgang
