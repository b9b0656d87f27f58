// A device whose bad blocks its layout cannot hold is failed alone, at power-up or, where it can still be erased and
// read, before anything is written to it; the sound devices beside it take the bytes that they take alone.
#include "support/Contents.h"
#include "support/SchemeRig.h"

namespace nandgang::test {
namespace {

struct UnfitCase {
    const char* name;
    u32 scheme_id;
    std::vector<Setting> settings;
    std::vector<u32> unfit;               // the bad blocks of the unfit device
    std::vector<std::vector<u32>> sound;  // and of the sound ones beside it, in the other sockets from 4 down
    const char* message;
    std::optional<Geometry> device{};  // in place of the example's
    u32 pattern_blocks = 0;
    std::vector<sim::BlockRange> selection{};
    u32 unfit_socket = 4;
};

void PrintTo(const UnfitCase& unfit, std::ostream* out) {
    *out << unfit.name;
}

// Devices that the scheme refuses as soon as it knows their bad blocks.
std::vector<UnfitCase> RefusedAtPowerUp() {
    constexpr u32 kPantechBootBytes = 21'000'000;  // 1243 of the 1280 blocks of the first partition
    return {
        {"ThreePartitionsReserveOverflows",
         scheme::BBMgr_XSR131_partitions,
         {},
         BlockRun(1, 6),
         {{253, 513}},
         "Skt4: RBA table overflow in partition 0"},
        {"SkipBbmHasABadBlockInAnArea",
         scheme::BBMgr_Skip_BBM,
         {},
         {1},
         {{8197, 8300}},
         "Skt4: Device Block in block map exceeds device APP start."},
        {"PantechBootPartitionOverflows",
         scheme::BBMgr_Pantech_Skip,
         {{"Pantech: Boot and DMSS Size (in bytes)", kPantechBootBytes}},
         BlockRun(1, 38),
         {{1, 3, 3201}},
         "Skt4: Device Block in block map exceeds device FS start."},
        {"PantechH9BootPartitionOverflows",
         scheme::BBMgr_PantechH9_Skip,
         {{"Pantech_Skip: Boot and DMSS Size (in blocks)", 380}},
         BlockRun(1, 5),
         {{1, 3, 1025}},
         "Skt4: Device Block in block map exceeds device FS start."},
    };
}

// Devices that can still be erased, blank-checked and read, and are refused when the image is to be written.
std::vector<UnfitCase> RefusedToWrite() {
    constexpr const char* kNoPlaceForBlock1 =
        "has no good block left for image block 1, which holds data: its bad blocks push it out of its area";
    return {
        {"ZoneOfCustomerType3Overflows",
         scheme::BBMgr_PENMAN3,
         {},
         BlockRun(1, 24),
         {{5, 999, 1000}},
         "Skt4: too many bad block"},
        // The 52 blocks behind the last whole zone have no spares.
        {"BlocksBehindTheZonesOverflow",
         scheme::BBMgr_1000_Logical_Block_Skip_2,
         {},
         {2060},
         {{5}},
         "Skt4: Too many bad blocks in DUT1 (Zone 2: 1 blks)",
         WithBlocks(kSmallPage8, 2100),
         2052,
         {{0, 3}, {2040, 2051}}},
        {"BlocksBehindTheZonesOverflowWithALargerFirstZone",
         scheme::BBMgr_1000_Logical_Block_Skip,
         {},
         {2060},
         {{5}},
         "Skt4: Too many bad blocks in DUT1 (Zone 2: 1 blks)",
         WithBlocks(kSmallPage8, 2100),
         2053,
         {{0, 3}, {2040, 2052}}},
        // The file of partition 1 has no block left; block 0 lies outside the partitions.
        {"PartitionOfFilesOverflows",
         scheme::BBMgr_NXP_TV520,
         {},
         BlockRun(1, 7),
         {{1}, {4}, {15, 646, 827}},
         kNoPlaceForBlock1,
         std::nullopt,
         0,
         {},
         1},
        {"FirstOfSevenFixedPartitionsOverflows",
         scheme::BBMgr_Skip_ArtistaNet,
         {},
         BlockRun(1, 16),
         {{1, 16, 17}, {1, 767, 1875}, {912}},
         kNoPlaceForBlock1,
         std::nullopt,
         0,
         {},
         2},
        {"FirstOfThreeFixedPartitionsOverflows",
         scheme::BBMgr_Skip_Danube,
         {},
         BlockRun(1, 127),
         {{1, 128, 129}},
         kNoPlaceForBlock1,
         Geometry{2048, 64, 2048, 64, 8, 130}},
        {"FirstOfSevenPartitionsForTheSizeOverflows",
         scheme::BBMgr_Skip_PNX5100,
         {},
         BlockRun(1, 23),
         {{1, 24}},
         kNoPlaceForBlock1,
         WithBlocks(kDefaultDevice, 1024),
         26,
         {{0, 2}, {24, 25}}},
    };
}

std::vector<UnfitCase> AllCases() {
    std::vector<UnfitCase> cases = RefusedAtPowerUp();
    std::ranges::copy(RefusedToWrite(), std::back_inserter(cases));
    return cases;
}

// The example's job, without its sockets.
void Prepare(SchemeRig& rig, const UnfitCase& unfit) {
    rig.Set(unfit.settings).EmptySockets();
    if (unfit.device) rig.EditJob().device = unfit.device;
    if (unfit.pattern_blocks != 0) rig.Pattern(unfit.pattern_blocks).Select(unfit.selection);
}

// The sockets of the sound devices, in the order of their lists.
std::vector<u32> SoundSockets(const UnfitCase& unfit) {
    std::vector<u32> sockets;
    for (u32 socket = 4; sockets.size() < unfit.sound.size(); --socket) {
        if (socket != unfit.unfit_socket) sockets.push_back(socket);
    }
    return sockets;
}

// The unfit device, in a run that it failed at the start: it holds nothing but the factory's marks.
void ExpectRefused(const SchemeRig& rig, const UnfitCase& unfit) {
    EXPECT_EQ(rig.ErrorCode(), 0U) << rig.ErrorText();
    EXPECT_EQ(rig.Verdict(unfit.unfit_socket), "fail (read, block 0, page 0)");
    EXPECT_TRUE(rig.Logged(unfit.message)) << testing::PrintToString(rig.Events());
    EXPECT_THAT(rig.WrittenBlocks(unfit.unfit_socket), IsEmpty());
    for (u32 block : unfit.unfit) EXPECT_EQ(rig.BlockAt(unfit.unfit_socket, block), kBad) << block;
}

class UnfitDevice : public testing::TestWithParam<UnfitCase> {};

TEST_P(UnfitDevice, FailsAloneAndTheSoundOnesTakeTheirOwnBytes) {
    const UnfitCase& unfit = GetParam();
    const std::vector<u32> sound_sockets = SoundSockets(unfit);
    SchemeRig gang = SchemeRig::FromExample(unfit.scheme_id);
    Prepare(gang, unfit);
    gang.Socket(unfit.unfit_socket, unfit.unfit);
    for (u32 index = 0; index < unfit.sound.size(); ++index) gang.Socket(sound_sockets[index], unfit.sound[index]);
    EXPECT_FALSE(gang.Run());
    EXPECT_THAT(gang.FailedSockets(), ElementsAre(unfit.unfit_socket));
    ExpectRefused(gang, unfit);

    for (u32 index = 0; index < unfit.sound.size(); ++index) {
        const u32 socket = sound_sockets[index];
        SCOPED_TRACE("socket " + std::to_string(socket));
        SchemeRig alone = SchemeRig::FromExample(unfit.scheme_id);
        Prepare(alone, unfit);
        alone.Socket(socket, unfit.sound[index]);
        ASSERT_TRUE(alone.Run());
        EXPECT_EQ(FirstDifference(ContentsOf(alone.Chip(socket)), ContentsOf(gang.Chip(socket))), std::nullopt);
    }
}

class UnfitToWrite : public UnfitDevice {};

TEST_P(UnfitToWrite, FailsAloneBeforeAnythingIsWrittenAndCanStillBeErasedAndRead) {
    const UnfitCase& unfit = GetParam();
    SchemeRig rig = SchemeRig::FromExample(unfit.scheme_id);
    Prepare(rig, unfit);
    rig.Socket(unfit.unfit_socket, unfit.unfit);
    for (const std::vector<Operation>& operations :
         {std::vector<Operation>{Operation::Erase, Operation::BlankCheck, Operation::Program, Operation::Verify},
          std::vector<Operation>{Operation::Program}, std::vector<Operation>{Operation::Verify}}) {
        EXPECT_FALSE(rig.Run(operations));
        ExpectRefused(rig, unfit);
    }

    EXPECT_TRUE(rig.Run({Operation::Erase}));
    EXPECT_TRUE(rig.Run({Operation::BlankCheck}));
    EXPECT_TRUE(rig.Run({Operation::Erase, Operation::BlankCheck}));
    const std::vector<sim::BlockRange>& selected = rig.EditJob().program_blocks.value();
    EXPECT_TRUE(rig.ReadBack(unfit.unfit_socket, selected.back().last + 1));
    EXPECT_THAT(rig.WrittenBlocks(unfit.unfit_socket), IsEmpty());
}

const auto kCaseName = [](const testing::TestParamInfo<UnfitCase>& param) { return param.param.name; };

INSTANTIATE_TEST_SUITE_P(Schemes, UnfitDevice, testing::ValuesIn(AllCases()), kCaseName);
INSTANTIATE_TEST_SUITE_P(Schemes, UnfitToWrite, testing::ValuesIn(RefusedToWrite()), kCaseName);

}  // namespace
}  // namespace nandgang::test
