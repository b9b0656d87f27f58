// FlashFX 3.0 for a NAND controller that checks a six-byte code per sector, which the map pages therefore carry.
#include "bbm/registry.h"
#include "schemes/fsformat/FlashFx3Scheme.h"
#include "schemes/fsformat/MonahansEcc.h"

namespace nandgang {
namespace {

class BBMgrDatalight_v3MVECC : public FlashFx3Scheme {
public:
    using FlashFx3Scheme::FlashFx3Scheme;
    ~BBMgrDatalight_v3MVECC() override { dbgprintf("BBMgrDatalight_v3MVECC: dtor\n"); }

    void Initialize() override {
        RequireRoomForMonahansEcc(*this);
        FlashFx3Scheme::Initialize();
    }

private:
    void AddSpareData(Bytes page) const override { WriteMonahansEcc(*this, page, m_dev_word_size); }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Datalight_v3_MVECC, 142, "FlashFX Pro 3.0 with MarvelECC", BBMgrDatalight_v3MVECC);

}  // namespace nandgang
