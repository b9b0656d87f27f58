// GBBM 2.2 in the SMD image format.
#include "bbm/registry.h"
#include "schemes/xsr/SmdImageScheme.h"

namespace nandgang {
namespace {

class BBMgr_GBBM22_SMDImageFormat : public SmdImageScheme {
public:
    explicit BBMgr_GBBM22_SMDImageFormat(const SchemeArgs& args) : SmdImageScheme(args) {
        dbgprintf("BBMgr_GBBM22_SMDImageFormat::ctor\n");
    }
    ~BBMgr_GBBM22_SMDImageFormat() override { dbgprintf("BBMgr_GBBM22_SMDImageFormat: dtor\n"); }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_GBBM22_SMDImageFormat, 95, "GBBM v2.2 for SMD Image Format", BBMgr_GBBM22_SMDImageFormat);

}  // namespace nandgang
