// Boot code and file system, for devices on which a bad block is marked in spare words 0 and 5.
#include "bbm/MarkProgram.h"
#include "bbm/registry.h"
#include "schemes/partition/EfsScheme.h"

namespace nandgang {
namespace {

class BBMgr_QualcommEFS_BBMark : public EfsScheme {
public:
    using EfsScheme::EfsScheme;
    ~BBMgr_QualcommEFS_BBMark() override { dbgprintf("BBMgr_QualcommEFS_BBMark: dtor\n"); }

    void Initialize() override {
        EfsScheme::Initialize();
        m_special_bbmark = SmallPageMarkProgram(*this);
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_QualcommEFS_BBMark, 69, "Qualcomm EFS with Special BBMark", BBMgr_QualcommEFS_BBMark);

}  // namespace nandgang
