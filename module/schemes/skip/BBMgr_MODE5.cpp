// A table block that lists the bad blocks by number, behind a 16-bit count. The scheme selects that block itself.
#include "bbm/registry.h"
#include "schemes/skip/ModeTableScheme.h"

namespace nandgang {
namespace {

constexpr ModeTablePage kPage{.signature = {"NAND002GMODE5\0", 14}, .wide_count = true};

class BBMgr_MODE5 : public ModeTableScheme {
public:
    explicit BBMgr_MODE5(const SchemeArgs& args) : ModeTableScheme(args, kPage) {}
    ~BBMgr_MODE5() override { dbgprintf("BBMgr_MODE5: dtor\n"); }

    void Initialize() override {
        ModeTableScheme::Initialize();
        Select({NumBlocksProgGet() - 1, 1}, Selection::Both);
        CommitSelection();
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_MODE5, 72, "Techsonic Mode5 style", BBMgr_MODE5);

}  // namespace nandgang
