// The Symbian layout, found the way its target finds it: from the PIB to the table, and from there to the blocks.
#include "sim/Programmer.h"
#include "sim/SimulatedDevice.h"
#include "support/st_boot.h"

namespace nandgang::test {
namespace {

constexpr Geometry kDevice{1024, 64, 2048, 64, 8, 200};

std::vector<Setting> Partitions() {
    return {{"Partition 1 Start", 0U},  {"Partition 1 End", 9},   {"Partition 2 Start", 10},  {"Partition 2 End", 99},
            {"Partition 3 Start", 100}, {"Partition 3 End", 499}, {"Partition 4 Start", 500}, {"Partition 4 End", 899}};
}

// The image blocks that the target gets for these blocks of partition 4, counted from its start.
std::vector<int> ReadPartition4(const SchemeRig& rig, const std::vector<u32>& blocks) {
    const auto word = [](const ByteVector& page, u32 at) {
        return LoadBe16(page, at) + 0x10000U * LoadBe16(page, at + 2);
    };
    const ByteVector pib = rig.Page(4, 1023, 0);
    const ByteVector table = rig.Page(4, word(pib, 600) / 0x20000 - 1, 0);
    std::vector<int> found;
    for (u32 block : blocks) {
        const u32 home = word(pib, 12) + block;
        u32 place = home;
        for (u32 entry = 0; entry < LoadBe16(table, 10); ++entry) {
            if (LoadBe16(table, 12 + 4 * entry) == home) place = LoadBe16(table, 14 + 4 * entry);
        }
        found.push_back(rig.BlockAt(4, place));
    }
    return found;
}

TEST(Symbian, PatchesHeadersTableAndPibForEachDevice) {
    SchemeRig rig(scheme::BBMgr_Symbian, Partitions(), kDevice);
    rig.Pattern(1024).Select({{0, 10}, {49, 50}, {499, 500}, {599, 599}, {900, 901}});
    // An empty record does not end the walk; a block without a place and a sixth record stay as they are.
    for (u32 at = 256; const ByteVector& word : {StWords({0}), StAddress(1, 60, 4), StAddress(1, 950),
                                                 StAddress(1, 1024), StAddress(1, 599), StAddress(1, 60)}) {
        rig.Patch(1, 1, std::exchange(at, at + 32), word);
    }
    rig.Patch(0, 1, 256, ByteVector(192, 0xFF));
    ASSERT_TRUE(rig.Socket(4, {5, 50, 600, 900, 1023}).Socket(3).Run());

    EXPECT_THAT(rig.WrittenBlocks(3), ElementsAre(0, 1, 2, 3, 10, 49, 50, 499, 500, 599, 899, 1023));
    EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(0, 1, 2, 3, 10, 49, 51, 500, 501, 901, 902, 1022));
    EXPECT_EQ(rig.BlockAt(4, 901), 599);

    EXPECT_THAT(rig.Page(4, 0, 1), SamePage(StPatched(rig.ImagePage(0, 1), {{16, StWords({101})}})));
    EXPECT_THAT(rig.Page(4, 1, 1),
                SamePage(StPatched(rig.ImagePage(1, 1), {{288, StAddress(1, 61, 4)}, {384, StAddress(1, 901)}})));
    EXPECT_THAT(rig.Page(3, 1, 1), SamePage(StPatched(rig.ImagePage(1, 1), {})));

    EXPECT_THAT(rig.Page(3, 899, 0), SamePage(StPatched(rig.ImagePage(899, 0), {{10, Be16({0})}})));
    EXPECT_THAT(rig.Page(4, 902, 0), SamePage(StPatched(rig.ImagePage(899, 0), {{10, Be16({2, 600, 901, 900, 0})}})));
    EXPECT_THAT(rig.Page(4, 902, 1), SamePage(rig.ImagePage(899, 1)));

    const auto pib = [&](u32 third, u32 fourth, u32 rest, u32 fourth_length, u32 unused, u32 unused_length) {
        const auto in_bytes = [](u32 start, u32 length) { return StWords({start << 17, 0, length << 17, 0}); };
        return StPatched(rig.ImagePage(1023, 0), {{12, StWords({fourth})},
                                                  {20, StWords({third, 400})},
                                                  {36, StWords({fourth, rest})},
                                                  {536, in_bytes(third, 400)},
                                                  {568, in_bytes(fourth, fourth_length)},
                                                  {600, in_bytes(unused, unused_length)}});
    };
    EXPECT_THAT(rig.Page(3, 1023, 0), SamePage(pib(100, 500, 523, 400, 900, 123)));
    EXPECT_THAT(rig.Page(4, 1022, 0), SamePage(pib(101, 501, 521, 402, 903, 119)));
}

TEST(Symbian, EveryBadBlockOfPartition4GetsAGoodBlockOfItsOwn) {
    const std::vector<u32> cases[] = {{600}, {50, 899}, {5, 600, 899}, {500, 600}, {7, 600}, {50, 500, 501, 900, 901}};
    SchemeRig rig(scheme::BBMgr_Symbian, Partitions(), kDevice);
    rig.Set("Partition 1 End", 5).Pattern(900).Select({{500, 501}, {599, 600}, {897, 898}});
    for (const std::vector<u32>& bad_blocks : cases) {
        SCOPED_TRACE(testing::PrintToString(bad_blocks));
        ASSERT_TRUE(rig.Socket(4, bad_blocks).Run());
        EXPECT_THAT(ReadPartition4(rig, {0, 1, 99, 100, 397, 398}), ElementsAre(500, 501, 599, 600, 897, 898));
    }
}

TEST(Symbian, FailsOnlyTheDevicesThatDoNotFit) {
    SchemeRig rig(scheme::BBMgr_Symbian, Partitions(), kDevice);
    rig.Socket(4, BlockRun(600, 123)).Socket(3, BlockRun(600, 124)).Socket(2, {3}).Socket(1, BlockRun(20, 124)).Run();
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(1, 2, 3));
    EXPECT_TRUE(rig.Passed(4));
    EXPECT_TRUE(rig.Logged("XLoader block are bad in socket 2 "));

    rig.Set("Partition 4 End", 800).EmptySockets().Socket(4, BlockRun(600, 127)).Socket(3, BlockRun(600, 128)).Run();
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));
    EXPECT_TRUE(rig.Passed(4));
}

TEST(Symbian, AnEraseThroughTheSchemeSparesABadBlockBelowThePib) {
    sim::SimulatedDevice device(kDevice);
    device.parms.FlagsC |= flags_c::kEraseSchemeBlocksOnly;
    sim::Job job;
    job.device = kDevice;
    job.settings[sim::kSchemeSetting] = scheme::BBMgr_Symbian;
    for (const Setting& setting : Partitions()) job.settings[setting.name] = setting.value;
    job.operations = {Operation::Erase};
    job.sockets = {{.number = 4, .bad_blocks = {1022}}};

    sim::Programmer programmer(job, {.create = [&] { return device.CreateAlgorithm(); }});
    programmer.Insert(sim::FreshChips(job));
    ASSERT_TRUE(programmer.RunJob().AllPassed());
    EXPECT_FALSE(programmer.Chip(4).IsPageErased(1022, 0));
}

TEST(Symbian, RefusesBadBoundsAndOtherGeometries) {
    const Setting cases[] = {{"Partition 1 End", 2},     {"Partition 1 End", 10},  {"Partition 3 Start", 99},
                             {"Partition 4 Start", 501}, {"Partition 4 End", 500}, {"Partition 4 End", 1023}};
    for (const Setting& setting : cases) {
        EXPECT_TRUE(
            SchemeRig(scheme::BBMgr_Symbian, Partitions(), kDevice).Set({setting}).EndsInError(553, "Partition"));
    }
    for (const Geometry& geometry : {kSmallPage8, Geometry{1024, 128, 2048, 64, 8, 20}}) {
        EXPECT_TRUE(SchemeRig(scheme::BBMgr_Symbian, Partitions(), geometry).EndsInError(553, "64 pages"));
    }
}

}  // namespace
}  // namespace nandgang::test
