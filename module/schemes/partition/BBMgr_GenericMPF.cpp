#include "schemes/partition/BBMgr_GenericMPF.h"

#include "bbm/pages.h"
#include "bbm/registry.h"

namespace nandgang {

void BBMgr_GenericMPF::Initialize() {
    InitializeSelectingData();
    m_special_bbmark = SmallPageMarkProgram(*this);
}

bool BBMgr_GenericMPF::HasSpecialBBmark() {
    return m_page_size <= kSectorBytes;
}

NANDGANG_SCHEME(BBMgr_GenericMPF, 116, "Generic Multiple Partition", BBMgr_GenericMPF);

}  // namespace nandgang
