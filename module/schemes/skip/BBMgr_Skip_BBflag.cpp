// Skipping blocks that are marked at both spare words 4 and 5.
#include "bbm/registry.h"
#include "schemes/skip/MarkedSkipScheme.h"

namespace nandgang {
namespace {

class BBMgr_Skip_BBFlag : public MarkedSkipScheme {
public:
    using MarkedSkipScheme::MarkedSkipScheme;
    ~BBMgr_Skip_BBFlag() override { dbgprintf("BBMgr_Skip_BBFlag: dtor\n"); }

    void Initialize() override {
        BadBlockMgr::Initialize();
        UseTwoWordMark(BusWordTest(*this));
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Skip_BBflag, 71, "Skip with Specail Bad Block flag", BBMgr_Skip_BBFlag);

}  // namespace nandgang
