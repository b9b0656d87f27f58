// Four fixed areas, the last from block 1664.
#include "bbm/registry.h"
#include "schemes/skip/FourAreaScheme.h"

namespace nandgang {
namespace {

constexpr u32 kBorder = 1664;

class BBMgr_MUSE_DSW : public FourAreaScheme {
public:
    explicit BBMgr_MUSE_DSW(const SchemeArgs& args) : FourAreaScheme(args, kBorder, Reports::PerBadBlock) {}
};

}  // namespace

NANDGANG_SCHEME(BBMgr_MUSE_DSW, 31, "MUSE_DSW", BBMgr_MUSE_DSW);

}  // namespace nandgang
