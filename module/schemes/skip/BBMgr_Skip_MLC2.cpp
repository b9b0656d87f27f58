// Skipping that leaves eight pages of the first image block to the target.
#include "bbm/registry.h"
#include "schemes/skip/WithheldPagesScheme.h"

namespace nandgang {
namespace {

constexpr u8 kWithheldPages[] = {4, 5, 6, 7, 8, 9, 126, 127};

class BBMgr_Skip_MLC2 : public WithheldPagesScheme {
public:
    explicit BBMgr_Skip_MLC2(const SchemeArgs& args) : WithheldPagesScheme(args, kWithheldPages) {}
    ~BBMgr_Skip_MLC2() override { dbgprintf("BBMgr_Skip_MLC2: dtor\n"); }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Skip_MLC2, 138, "Skip bad blocks MLC2", BBMgr_Skip_MLC2);

}  // namespace nandgang
