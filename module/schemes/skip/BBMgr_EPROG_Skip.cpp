// Skipping, with a list of the good blocks up to 255 in the first page of block 0.
#include "bbm/registry.h"
#include "schemes/skip/BlockZeroTableScheme.h"

namespace nandgang {
namespace {

constexpr u32 kLastListedBlock = 255;

class BBMgr_EPROG_Skip : public BlockZeroTableScheme {
public:
    using BlockZeroTableScheme::BlockZeroTableScheme;
    ~BBMgr_EPROG_Skip() override { dbgprintf("BBMgr_EPROG_Skip: dtor\n"); }

private:
    PageRange TablePages() override { return {0}; }

    // A byte for each good block from 1 on. When block 255 is bad, the low byte of the next good one ends the list.
    void WriteTablePage(u32 dut, u32 /*page*/, Bytes bytes) override {
        PageWriter list(*this, bytes);
        for (u32 block = 0; block < kLastListedBlock;) {
            block = BadBlocks(dut).NextGood(block + 1);
            list.U8(block);
        }
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_EPROG_Skip, 47, "EPROG Skip", BBMgr_EPROG_Skip);

}  // namespace nandgang
