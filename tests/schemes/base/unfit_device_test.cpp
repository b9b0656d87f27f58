// A device whose bad blocks its layout cannot hold is failed alone, at power-up or, where only the place of image
// blocks is lost, at the first program; the sound device beside it takes the bytes it takes alone.
#include "support/Contents.h"
#include "support/SchemeRig.h"

namespace nandgang::test {
namespace {

struct UnfitCase {
    const char* name;
    u32 scheme_id;
    std::vector<Setting> settings;
    std::vector<u32> unfit;  // the bad blocks of socket 4
    std::vector<u32> sound;  // and of socket 3
    const char* message;
    std::optional<Geometry> device{};  // in place of the example's
    u32 pattern_blocks = 0;
    std::vector<sim::BlockRange> selection{};
};

void PrintTo(const UnfitCase& unfit, std::ostream* out) {
    *out << unfit.name;
}

std::vector<UnfitCase> UnfitCases() {
    constexpr u32 kPantechBootBytes = 21'000'000;  // 1243 of the 1280 blocks of the first partition
    return {
        {"ThreePartitionsReserveOverflows",
         scheme::BBMgr_XSR131_partitions,
         {},
         BlockRun(1, 6),
         {253, 513},
         "Skt4: RBA table overflow in partition 0"},
        {"ZoneOfCustomerType3Overflows",
         scheme::BBMgr_PENMAN3,
         {},
         BlockRun(1, 24),
         {5, 999, 1000},
         "Skt4: too many bad block"},
        {"SkipBbmHasABadBlockInAnArea",
         scheme::BBMgr_Skip_BBM,
         {},
         {1},
         {8197, 8300},
         "Skt4: Device Block in block map exceeds device APP start."},
        {"PantechBootPartitionOverflows",
         scheme::BBMgr_Pantech_Skip,
         {{"Pantech: Boot and DMSS Size (in bytes)", kPantechBootBytes}},
         BlockRun(1, 38),
         {1, 3, 3201},
         "Skt4: Device Block in block map exceeds device FS start."},
        {"PantechH9BootPartitionOverflows",
         scheme::BBMgr_PantechH9_Skip,
         {{"Pantech_Skip: Boot and DMSS Size (in blocks)", 380}},
         BlockRun(1, 5),
         {1, 3, 1025},
         "Skt4: Device Block in block map exceeds device FS start."},
        // The 52 blocks behind the last whole zone have no spares.
        {"BlocksBehindTheZonesOverflow",
         scheme::BBMgr_1000_Logical_Block_Skip_2,
         {},
         {2060},
         {5},
         "Skt4: Too many bad blocks in DUT1 (Zone 2: 1 blks)",
         WithBlocks(kSmallPage8, 2100),
         2052,
         std::vector<sim::BlockRange>{{0, 3}, {2040, 2051}}},
        {"BlocksBehindTheZonesOverflowWithALargerFirstZone",
         scheme::BBMgr_1000_Logical_Block_Skip,
         {},
         {2060},
         {5},
         "Skt4: Too many bad blocks in DUT1 (Zone 2: 1 blks)",
         WithBlocks(kSmallPage8, 2100),
         2053,
         std::vector<sim::BlockRange>{{0, 3}, {2040, 2052}}},
    };
}

class UnfitDevice : public testing::TestWithParam<UnfitCase> {
protected:
    // The example's job, without its sockets.
    static void Prepare(SchemeRig& rig) {
        const UnfitCase& unfit = GetParam();
        rig.Set(unfit.settings).EmptySockets();
        if (unfit.device) rig.EditJob().device = unfit.device;
        if (unfit.pattern_blocks != 0) rig.Pattern(unfit.pattern_blocks).Select(unfit.selection);
    }
};

TEST_P(UnfitDevice, FailsAloneBeforeAnythingIsProgrammedAndTheSoundOneTakesItsOwnBytes) {
    const UnfitCase& unfit = GetParam();
    SchemeRig gang = SchemeRig::FromExample(unfit.scheme_id);
    Prepare(gang);
    gang.Socket(4, unfit.unfit).Socket(3, unfit.sound);
    EXPECT_FALSE(gang.Run());
    EXPECT_EQ(gang.ErrorCode(), 0U) << gang.ErrorText();
    EXPECT_EQ(gang.Verdict(4), "fail (read, block 0, page 0)");
    EXPECT_TRUE(gang.Logged(unfit.message)) << testing::PrintToString(gang.Events());
    EXPECT_THAT(gang.WrittenBlocks(4), IsEmpty());
    ASSERT_TRUE(gang.Passed(3)) << gang.Verdict(3);
    const Contents in_gang = ContentsOf(gang.Chip(3));

    SchemeRig alone = SchemeRig::FromExample(unfit.scheme_id);
    Prepare(alone);
    alone.Socket(3, unfit.sound);
    ASSERT_TRUE(alone.Run());
    EXPECT_EQ(FirstDifference(ContentsOf(alone.Chip(3)), in_gang), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Schemes, UnfitDevice, testing::ValuesIn(UnfitCases()),
                         [](const testing::TestParamInfo<UnfitCase>& param) { return param.param.name; });

}  // namespace
}  // namespace nandgang::test
