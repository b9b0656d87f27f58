/*
 * Runs whole jobs on simulated chips and compares where each image block lands when bad blocks are
 * ignored and when they are skipped. A test describes the image, the selection and the bad blocks
 * of each socket to the rig, then runs the job and reads the layout, the failed sockets or the
 * log. Sockets not named by a test take no part, so a job with one socket ends when that device is
 * refused.
 */
#include "support/SchemeRig.h"

namespace nandgang::test {
namespace {

// The chips record it as the misuse it is.
TEST(None, WritesTheImageAsItIsEvenIntoBadBlocks) {
    SchemeRig rig(scheme::BBMgr_None);
    rig.Pattern(2048).Select({{0, 2}, {2047, 2047}}).Socket(4, {0, 1}).Socket(3, BlockRun(2, 50));
    // Without this, the rig would take the writes into bad blocks for a failure of the test.
    rig.Set("Check BB Marker In DataFile", 0).ExpectMisuse();
    ASSERT_TRUE(rig.Run());
    for (u32 socket : {4, 3}) {
        EXPECT_THAT(rig.Layout(socket, 0, 3), ElementsAre(0, 1, 2, kErased));
        EXPECT_EQ(rig.BlockAt(socket, 2047), 2047);
    }
    EXPECT_EQ(rig.Chip(4).MisuseCount(), 2 * kDefaultDevice.pages_per_block);
    // Socket 3 has 50 bad blocks, 2 to 51, but only block 2 is among those selected.
    EXPECT_EQ(rig.Chip(3).MisuseCount(), kDefaultDevice.pages_per_block);
    EXPECT_EQ(rig.Chip(3).Misuse().front(), "data programmed into factory-bad block 2, page 0");
    EXPECT_THAT(rig.Chip(4).Misuse(), Each(testing::StartsWith("data programmed into factory-bad block 0, page ")));
}

TEST(None, MovesTheMarkOnlyOnPagesOf2048Words) {
    const std::vector<Setting> settings{{"Bad Block Marker Offset", 1}};
    SchemeRig rig(scheme::BBMgr_None, settings);
    // The setting moves the mark to byte 2096. The zero there makes block 7 bad, while the one at
    // 2048 in block 9 no longer counts.
    rig.Chip(4).SetByte(7, 0, 2048 + 48, 0x00);
    rig.Chip(4).SetByte(9, 0, 2048, 0x00);
    ASSERT_TRUE(rig.PowerUp());
    EXPECT_THAT(rig.Events(), testing::Contains("Skt4 bad blocks= < 1> 7,"));

    SchemeRig wide(scheme::BBMgr_None, settings, kLargePage16);
    EXPECT_TRUE(wide.EndsInError(553, "Invalid setting for \"BB Marker Offset\""));
    EXPECT_EQ(wide.ErrorSource(), "BBMgr_None");
}

TEST(Skip, PutsEachBlockInTheNextGoodOneOnEveryKindOfDevice) {
    for (const Geometry& geometry : {kDefaultDevice, kLargePage16, kSmallPage8, kSmallPage16}) {
        SCOPED_TRACE(testing::Message() << geometry.main_bytes << " bytes, " << geometry.bus_bits << " bits");
        SchemeRig rig(scheme::BBMgr_Skip, {}, geometry);
        rig.Patch(1, 3, geometry.main_bytes + 8, Hex("12 34")).Socket(4, {1, 2}).Socket(1, {3});
        ASSERT_TRUE(rig.Run());
        EXPECT_THAT(rig.Layout(4, 0, 6), ElementsAre(0, kBad, kBad, 1, 2, 3, kErased));
        EXPECT_THAT(rig.Layout(1, 0, 5), ElementsAre(0, 1, 2, kBad, 3, kErased));
        // Block 3 of socket 4 holds image block 1. Reading one byte to either side of the patch
        // shows that it was not shifted.
        EXPECT_THAT(rig.Read(4, 3, 3, geometry.main_bytes + 7, 4), SamePage(Hex("FF 12 34 FF")));

        ASSERT_TRUE(rig.ReadBack(4, 4, true));
        EXPECT_THAT(rig.ReadBackPage(1, 3), SamePage(rig.ImagePage(1, 3)));
        EXPECT_EQ(rig.ReadBackBlock(3), 3);
    }
}

TEST(Skip, EndsTheImageShortOfTheAllowedBadBlocks) {
    SchemeRig rig(scheme::BBMgr_Skip);
    // With 40 bad blocks allowed, the image ends at block 2007. Socket 4 has all 40 below that, so
    // the block moves to 2047, the last of the device. Blocks 2008 to 2047 are selected too but
    // are not part of the image.
    rig.Pattern(2048).Select({{2007, 2047}}).Socket(4, BlockRun(100, 40)).Socket(3);
    ASSERT_TRUE(rig.Run());
    EXPECT_THAT(rig.PlacesOf(4, 2007), ElementsAre(2047));
    EXPECT_THAT(rig.WrittenBlocks(3), ElementsAre(2007));
}

TEST(Skip, FailsOnlyTheDevicesThatDoNotFit) {
    SchemeRig rig(scheme::BBMgr_Skip, {{"BB: max allowed", 4},
                                       {"Required good block area: Start block", 10},
                                       {"Required good block area: Number of blocks", 5}});
    // Socket 4 has five bad blocks where four are allowed, and block 14 is the last of the
    // required area, 10 to 14. Socket 1 is at the limit of both rules: four bad blocks, with 9 and
    // 15 just outside the area.
    rig.Socket(4, BlockRun(20, 5)).Socket(3, {0}).Socket(2, {14}).Socket(1, {1, 9, 15, 16});
    EXPECT_FALSE(rig.Run());
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(2, 3, 4));
    EXPECT_TRUE(rig.Logged("To many bad blocks on Skt4, need:6 blocks"));
    EXPECT_TRUE(rig.Logged("Block 0 is bad on Skt3"));
    EXPECT_TRUE(rig.Logged("Bad block in Required good block area on Skt2"));
    EXPECT_THAT(rig.WrittenBlocks(4), IsEmpty());
    EXPECT_TRUE(rig.Passed(1));
    EXPECT_THAT(rig.WrittenBlocks(1), ElementsAre(0, 2, 3, 4));
}

TEST(Skip, EndsTheJobWhenNoDeviceIsLeftAndTakesTheNextSet) {
    SchemeRig rig(scheme::BBMgr_Skip);
    EXPECT_TRUE(rig.Socket(4, {0, 1}).EndsInError(553, "unexpected number or position of bad blocks"));
    // The same rig goes on after the error, so nothing of the refused set may remain.
    ASSERT_TRUE(rig.Socket(4, {2}).Run());
    EXPECT_THAT(rig.Layout(4, 0, 4), ElementsAre(0, 1, kBad, 2, 3));

    rig.Unload();
    // The derived destructor runs before that of its base, hence this order in the log.
    EXPECT_THAT(rig.Debug(), HasSubstr("BBMgr_Skip: dtor\nBadBlockMgr: dtor\n"));
}

}  // namespace
}  // namespace nandgang::test
