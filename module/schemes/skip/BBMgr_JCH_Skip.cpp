// Three parts on a device of 2048 blocks. The outer two must be free of bad blocks; the middle one has 12 spares.
#include "bbm/registry.h"
#include "schemes/skip/AreaScheme.h"

namespace nandgang {
namespace {

constexpr Area kPart1{0, 21, 21};
constexpr Area kPart2{21, 2020, 2032};
constexpr Area kPart3{2032, 2048, 2048};
constexpr std::array kParts{kPart1, kPart2, kPart3};

class BBMgr_JCH_Skip : public AreaScheme {
public:
    using AreaScheme::AreaScheme;
    ~BBMgr_JCH_Skip() override { dbgprintf("BBMgr_JCH_Skip: dtor\n"); }

    void Initialize() override {
        RequireImageFitsDevice();
        RequireGeometry(m_dev_blocks == kPart3.end, "2048 blocks");
        BadBlockMgr::Initialize();
    }

    int BadBlocksReadNotify() override {
        CheckBadBlockLimits();
        for (u32 dut : kDuts) CheckParts(dut);
        DeselectSpares(Selection::Program);
        CommitSelection();
        return StopRequested();
    }

private:
    Area AreaOf(u32 block) const override { return AreaAmong(kParts, block); }

    void CheckParts(u32 dut) {
        for (const BB_LIST_ENTRY& bad : BadBlocks(dut)) {
            if (kPart1.Blocks().Contains(bad.block)) FailDut({dut, 0}, "Bad Block in Part1 on DUT%u", dut + 1);
            if (kPart3.Blocks().Contains(bad.block)) FailDut({dut, 0}, "Bad Block in Part3 on DUT%u", dut + 1);
        }
        const u32 count = BadBlocks(dut).CountIn(kPart2.Blocks());
        if (count > kPart2.Spares().count) {
            FailDut({dut, 0}, "too many bad blocks in part2, there is %u bad blocks on DUT%u \n", count, dut + 1);
        }
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_JCH_Skip, 110, "JCH 2500 Series", BBMgr_JCH_Skip);

}  // namespace nandgang
