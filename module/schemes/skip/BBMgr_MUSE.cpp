// Four fixed areas, the last from block 1536.
#include "bbm/registry.h"
#include "schemes/skip/FourAreaScheme.h"

namespace nandgang {
namespace {

constexpr u32 kBorder = 1536;

class BBMgr_MUSE : public FourAreaScheme {
public:
    explicit BBMgr_MUSE(const SchemeArgs& args) : FourAreaScheme(args, kBorder, Reports::PerBadBlock) {}
};

}  // namespace

NANDGANG_SCHEME(BBMgr_MUSE, 35, "MUSE", BBMgr_MUSE);

}  // namespace nandgang
