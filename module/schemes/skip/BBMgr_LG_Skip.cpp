// Four fixed areas, the last from block 1280.
#include "bbm/registry.h"
#include "schemes/skip/FourAreaScheme.h"

namespace nandgang {
namespace {

constexpr u32 kBorder = 1280;

class BBMgr_LG_Skip : public FourAreaScheme {
public:
    explicit BBMgr_LG_Skip(const SchemeArgs& args) : FourAreaScheme(args, kBorder, Reports::Once) {}
};

}  // namespace

NANDGANG_SCHEME(BBMgr_LG_Skip, 37, "Skip with 4 area", BBMgr_LG_Skip);

}  // namespace nandgang
