// The generic partitions under the name of the boot loader that reads them.
#include "bbm/registry.h"
#include "schemes/partition/BBMgr_GenericMPF.h"

namespace nandgang {
namespace {

class BBMgr_XLoader_Skip : public BBMgr_GenericMPF {
public:
    using BBMgr_GenericMPF::BBMgr_GenericMPF;

    static constexpr const char* kListedFile = "..\\BBMgr_X-Loader_Skip";
};

}  // namespace

NANDGANG_SCHEME(BBMgr_X_Loader_Skip, 114, "X-Loader Skip", BBMgr_XLoader_Skip);

}  // namespace nandgang
