// The promises of the simulated host on which the schemes, and their tests, rely.
#include "sim/Programmer.h"
#include "support/SchemeRig.h"

namespace nandgang::test {
namespace {

// Checks how the simulated host serves the image, keeps failed sockets off and ends a stopped job,
// through a SchemeRig that is set up before it runs. A page takes 512 + 16 = 528 bytes and a block
// 2112, on which the offsets below build.
constexpr Geometry kTiny{10, 4, 512, 16, 8, 2};

TEST(Host, GivesTheSameImageByOffsetAsInRanges) {
    SchemeRig rig(scheme::BBMgr_Skip, {}, kTiny);
    // The pattern ends at 2 * 2112 = 4224. The patch starts at 2112 + 3 * 528 + 526 = 4222, so its
    // third byte lies just past the pattern and the image size becomes 4225.
    sim::Host& host = rig.Pattern(2).Patch(1, 3, 526, Hex("01 02 03")).RangeBlocks(4).GetHost();
    EXPECT_STREQ(host.StringParamGet(kImageSizeParam), "4225");

    ByteVector walked;
    ImagePageInfo range;
    host.ImagePageReset(0);
    for (host.ImagePageNext(&range); range.num_blocks != 0; host.ImagePageNext(&range)) {
        EXPECT_EQ(range.image_offset, walked.size());
        walked.insert(walked.end(), range.image_p, range.image_last_p + 1);
    }
    ASSERT_EQ(walked.size(), kTiny.DeviceBytes());
    EXPECT_EQ(ByteVector(&walked[6 * 528], &walked[6 * 528 + 8]), Be32({1, 2}));
    EXPECT_EQ(ByteVector(&walked[4221], &walked[4226]), Hex("FF 01 02 03 FF"));

    ByteVector copied(walked.size());
    u8* buffer = copied.data();
    copied.resize(host.ImageDataGet(1001, &buffer, static_cast<u32>(copied.size())));
    EXPECT_EQ(copied, ByteVector(walked.begin() + 1001, walked.end()));
}

TEST(Host, KeepsAFailedSocketOffUntilTheNextDevices) {
    SchemeRig rig(scheme::BBMgr_Skip, {}, kTiny);
    ASSERT_TRUE(rig.Socket(4).Socket(3).PowerUp());
    sim::Host& host = rig.GetHost();
    // Bit 1, the one missing from this mask, is socket 3. It still runs, so the result is not 0
    // until the erase report takes it too.
    EXPECT_NE(host.MisCompare(AlgorithmTypes::VERIFY, 0b1101, 17 << 12 | 3, 0), 0);
    host.SocketStateSet(SOCKET_ENABLED, 4);
    EXPECT_EQ(host.SocketStateGet(4), SOCKET_DISABLED);
    EXPECT_EQ(host.MisCompare(AlgorithmTypes::ERASE, 0b0011, 0, 0), 0);
    EXPECT_EQ(rig.GetProgrammer().GetOutcome().Verdict(4), "fail (verify, block 17, page 3)");
    EXPECT_TRUE(rig.Run());
}

TEST(Programmer, PassesNoSocketOfAStoppedJobAndPowersDown) {
    SchemeRig rig(scheme::BBMgr_Skip, {}, kTiny);
    rig.GetHost().Script().stop_after = 2;
    EXPECT_FALSE(rig.Run({Operation::Program}));
    EXPECT_EQ(rig.Verdict(4), "fail (program not finished)");
    EXPECT_FALSE(rig.GetHost().IsPowered());
}

TEST(Programmer, ReadsBackNothingButTheDevice) {
    SchemeRig rig(scheme::BBMgr_Skip, {}, kTiny);
    ASSERT_TRUE(rig.Pattern(10).Select({{1, 1}}).Run());
    ASSERT_TRUE(rig.ReadBack(4, 10));
    // The image has data for this block too, but block 1 alone was selected, so an erased block
    // cannot have come from the image.
    EXPECT_EQ(rig.ReadBackBlock(0), kErased);
    EXPECT_EQ(rig.ReadBackBlock(1), 1);
    EXPECT_EQ(rig.ReadBackBlock(9), kErased);
}

}  // namespace
}  // namespace nandgang::test
