// FlashFX 1.11 over the whole device.
#include "bbm/registry.h"
#include "schemes/fsformat/FlashFxScheme.h"

namespace nandgang {
namespace {

constexpr FlashFxFormat kFormat{.block_size = FlashFxFormat::BlockSize::Code, .knows_large_pages = true};

class BBMgrDatalight : public FlashFxScheme {
public:
    explicit BBMgrDatalight(const SchemeArgs& args) : FlashFxScheme(args, kFormat) {}
    ~BBMgrDatalight() override { dbgprintf("BBMgrDatalight: dtor\n"); }

    void Initialize() override { InitializeWholeDevice(SteppedReserve(m_dev_blocks)); }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Datalight, 12, "Datalight FlashFX Pro 1.11", BBMgrDatalight);

}  // namespace nandgang
