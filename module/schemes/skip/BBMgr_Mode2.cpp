// A table block that lists the bad blocks by their address in units of 512 words.
#include "bbm/registry.h"
#include "schemes/skip/ModeTableScheme.h"

namespace nandgang {
namespace {

constexpr ModeTablePage kPage{.signature = {"NAND\0"
                                            "064M\0"
                                            "MODE2",
                                            15},
                              .address_shift = 9};

class BBMgr_MODE2 : public ModeTableScheme {
public:
    explicit BBMgr_MODE2(const SchemeArgs& args) : ModeTableScheme(args, kPage) {}
    ~BBMgr_MODE2() override { dbgprintf("BBMgr_MODE2: dtor\n"); }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Mode2, 4, "Techsonic Mode2 style", BBMgr_MODE2);

}  // namespace nandgang
