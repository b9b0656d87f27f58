// The file-system map with a dump area, for a target that reads an entry as one big-endian 32-bit word with the
// replacement in its upper half.
#include "bbm/registry.h"
#include "schemes/fsformat/FsMap2Scheme.h"

namespace nandgang {
namespace {

class BBMgr_FSMap2_DWSwap : public FsMap2DumpScheme {
public:
    using FsMap2DumpScheme::FsMap2DumpScheme;
    ~BBMgr_FSMap2_DWSwap() override { dbgprintf("BBMgr_FSMap2_DWSwap: dtor\n"); }

    void Initialize() override {
        dbgprintf("m_page_size = %u, m_spare_size = %u\n", m_page_size, m_spare_size);
        FsMap2DumpScheme::Initialize();
    }

private:
    void WriteEntries(Bytes map, std::span<const BB_LIST_ENTRY> entries) const override {
        PageWriter writer(*this, map, ByteOrder::Big);
        for (const BB_LIST_ENTRY& bad : entries) writer.U16(bad.replacement).U16(bad.block);
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_FSMap2_DWSwap, 29, "FSMAP2 with 4byte map swap", BBMgr_FSMap2_DWSwap);

}  // namespace nandgang
