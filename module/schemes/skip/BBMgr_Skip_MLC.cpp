// Skipping that leaves six pages of the first image block to the target.
#include "bbm/registry.h"
#include "schemes/skip/WithheldPagesScheme.h"

namespace nandgang {
namespace {

constexpr u8 kWithheldPages[] = {2, 3, 4, 5, 126, 127};

class BBMgr_Skip_MLC : public WithheldPagesScheme {
public:
    explicit BBMgr_Skip_MLC(const SchemeArgs& args) : WithheldPagesScheme(args, kWithheldPages) {}
    ~BBMgr_Skip_MLC() override { dbgprintf("BBMgr_Skip_MLC: dtor\n"); }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Skip_MLC, 98, "Skip Bad Blocks for MLC", BBMgr_Skip_MLC);

}  // namespace nandgang
