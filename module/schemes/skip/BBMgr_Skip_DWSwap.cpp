// Skipping for images whose 32-bit words are stored reversed, which moves the bad-block mark from spare byte 5 to 6.
#include "bbm/BBMgr_Skip.h"
#include "bbm/registry.h"

namespace nandgang {
namespace {

class BBMgr_Skip_DWSwap : public BBMgr_Skip {
public:
    using BBMgr_Skip::BBMgr_Skip;
    ~BBMgr_Skip_DWSwap() override { dbgprintf("BBMgr_Skip_DWSwap: dtor\n"); }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Skip_DWSwap, 44, "Skip DWORD Swap", BBMgr_Skip_DWSwap, 6);

}  // namespace nandgang
