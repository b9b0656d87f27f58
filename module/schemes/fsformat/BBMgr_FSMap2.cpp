// The second form of the file-system map, little-endian on either bus, for an image that lies in place.
#include "bbm/registry.h"
#include "schemes/fsformat/FsMap2Scheme.h"
#include "schemes/reports.h"

namespace nandgang {
namespace {

class BBMgr_FSMap2 : public FsMap2Scheme {
public:
    using FsMap2Scheme::FsMap2Scheme;
    ~BBMgr_FSMap2() override { dbgprintf("BBMgr_FSMap2: dtor\n"); }

    void Initialize() override {
        InitializeWithMapBlocks(1);
        LayOutAreas();
        PostUserBlocks(*this, UserBlocks());
        UserDataSizeCheck(Capacity());
    }

    // The blocks of the RBA are counted, and kept out by the selection.
    u32 NumBlocksProgGet() override { return std::min(m_img_blocks, m_dev_blocks); }

    int BadBlocksReadNotify() override {
        Deselect(Reserve(), Selection::Program);
        return FsMap2Scheme::BadBlocksReadNotify();
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_FSMap2, 49, "File System Map ver2", BBMgr_FSMap2);

}  // namespace nandgang
