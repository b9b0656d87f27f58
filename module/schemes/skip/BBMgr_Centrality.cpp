// Skipping blocks that are marked in the low byte of spare word 4 and at spare word 5.
#include "bbm/registry.h"
#include "schemes/skip/MarkedSkipScheme.h"

namespace nandgang {
namespace {

class BBMgr_Centrality : public MarkedSkipScheme {
public:
    using MarkedSkipScheme::MarkedSkipScheme;
    ~BBMgr_Centrality() override { dbgprintf("BBMgr_Centrality: dtor\n"); }

    void Initialize() override {
        BadBlockMgr::Initialize();
        UseTwoWordMark(SBBM_AND_LOW);
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Centrality, 80, "Centrality Skip", BBMgr_Centrality);

}  // namespace nandgang
