// The mark of BBMgr_Centrality under an id of its own.
#include "bbm/registry.h"
#include "schemes/skip/MarkedSkipScheme.h"

namespace nandgang {
namespace {

class BBMgr_SAM_BSPC : public MarkedSkipScheme {
public:
    using MarkedSkipScheme::MarkedSkipScheme;
    ~BBMgr_SAM_BSPC() override { dbgprintf("BBMgr_SAM_BSPC: dtor\n"); }

    void Initialize() override {
        BadBlockMgr::Initialize();
        UseTwoWordMark(SBBM_AND_LOW);
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_SAM_BSP_Custom, 109, "Centrality Skip", BBMgr_SAM_BSPC);

}  // namespace nandgang
