// A table block that lists the bad blocks by their address in units of 8192 words.
#include "bbm/registry.h"
#include "schemes/skip/ModeTableScheme.h"

namespace nandgang {
namespace {

constexpr ModeTablePage kPage{.signature = {"NAND\0"
                                            "512M\0"
                                            "MODE3",
                                            15},
                              .address_shift = 13};

class BBMgr_MODE3 : public ModeTableScheme {
public:
    explicit BBMgr_MODE3(const SchemeArgs& args) : ModeTableScheme(args, kPage) {}
    ~BBMgr_MODE3() override { dbgprintf("BBMgr_MODE3: dtor\n"); }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Mode3, 5, "Techsonic Mode3 style", BBMgr_MODE3);

}  // namespace nandgang
