// Partitions for Marvell targets, with the small-page mark on pages of every size.
#include "bbm/MarkProgram.h"
#include "bbm/registry.h"
#include "schemes/partition/QmpScheme.h"

namespace nandgang {
namespace {

class BBMgr_Marvell : public QmpScheme {
public:
    using QmpScheme::QmpScheme;
    ~BBMgr_Marvell() override { dbgprintf("BBMgr_Marvell: dtor\n"); }

    void Initialize() override {
        InitializeTable();
        DeselectGaps();
        UseMark(SmallPageMarkProgram(*this));
    }

private:
    // The sixteenth partition is programmed up to its End, whatever its Length.
    BlockRange ProgrammedBlocks(u32 index) const override {
        return index + 1 == QmpPartitionTable::kEntries ? m_partitions[index].Blocks() : m_partitions[index].Data();
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Marvell, 105, "Marvell File System", BBMgr_Marvell);

}  // namespace nandgang
