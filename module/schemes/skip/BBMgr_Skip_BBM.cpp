// Four areas without spares, in which a bad block fails the device, and plain skipping from block 8194. The first page
// of that image block lists the device's bad blocks.
#include "bbm/BBMgr_Skip.h"
#include "bbm/registry.h"
#include "schemes/skip/FramedListPage.h"

namespace nandgang {
namespace {

constexpr u32 kTableBlock = 8194;
constexpr u32 kLeastSlots = 62;

struct AreaEnd {
    u32 block;
    const char* overflow_text;
};

constexpr AreaEnd kAreaEnds[] = {
    {16, "Device Block in block map exceeds device APP start."},
    {144, "Device Block in block map exceeds device Data start."},
    {8168, "Device Block in block map exceeds device Loader start."},
    {kTableBlock, "Device Block in block map exceeds device Invalid start."},
};

class BBMgr_Skip_BBM : public SkipScheme {
public:
    using SkipScheme::SkipScheme;
    ~BBMgr_Skip_BBM() override { dbgprintf("BBMgr_Skip_BBM: dtor\n"); }

    void Initialize() override {
        RequireImageFitsDevice();
        RequireGeometry(GuaranteedGoodBlocks() > kTableBlock, "more than 8194 blocks besides the bad blocks allowed");
        BadBlockMgr::Initialize();
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        return blk == kTableBlock && page == 0 ? m_table.Serve() : BadBlockMgr::PageDataGet(blk, page, info);
    }

private:
    void PrepareDevice(u32 dut) override {
        if (!IsInPlay(dut)) return;
        for (const AreaEnd& end : kAreaEnds) {
            if (BadBlocks(dut).CountIn({0, end.block}) == 0) continue;
            FailUnfitDut(dut, "%s", end.overflow_text);
            return;
        }
        WriteFramedList(*this, dut, m_table.Fresh(dut), kLeastSlots);
    }

    DutPages m_table{*this, 1, kNoMemoryForListPage};
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Skip_BBM, 24, "Skip BBM", BBMgr_Skip_BBM);

}  // namespace nandgang
