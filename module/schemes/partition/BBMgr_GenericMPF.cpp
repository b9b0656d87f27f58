#include "schemes/partition/BBMgr_GenericMPF.h"

#include "bbm/MarkProgram.h"
#include "bbm/pages.h"
#include "bbm/registry.h"

namespace nandgang {

void BBMgr_GenericMPF::Initialize() {
    InitializeSelectingData();
    // Large pages keep the algorithm's own mark.
    if (HasSmallPages()) UseMark(SmallPageMarkProgram(*this));
}

NANDGANG_SCHEME(BBMgr_GenericMPF, 116, "Generic Multiple Partition", BBMgr_GenericMPF);

}  // namespace nandgang
