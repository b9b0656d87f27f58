// The schemes that skip within zones or fixed areas, in groups of four, or replace from a pool.
#include "sim/Programmer.h"
#include "support/SchemeRig.h"

namespace nandgang::test {
namespace {

using Blocks = std::vector<u32>;

// Small blocks keep the reading of whole zones quick.
constexpr Geometry Tiny(u32 blocks, u32 max_bad_blocks = 70) {
    // Four pages of 512 + 16 bytes make a block, so a block has just 2048 main bytes.
    return {blocks, 4, 512, 16, 8, max_bad_blocks};
}

// The scheme turns a size into bytes / 0x4200 + 1 blocks, whatever the device's own block size:
// 0x4200 gives 2 blocks, 0x41FF gives 1, and 0 still gives 1. The placements below show it, as
// image block 1 has a place in the first area and image block 2 has none.
const std::vector<Setting> kPartitionBytes{{"Pantech: Boot and DMSS Size (in bytes)", 0x4200},
                                           {"Pantech: Data 1 Size (in bytes)", 0x41FF},
                                           {"Pantech: Data 2 Size (in bytes)", 0}};
// Here the sizes are blocks already. Data 1 starts at 384, so its 100 blocks end with 483, and
// image block 484 has no place.
const std::vector<Setting> kPartitionBlocks{{"Pantech_Skip: Boot and DMSS Size (in blocks)", 2},
                                            {"Pantech_Skip: Data 1 Size (in blocks)", 100},
                                            {"Pantech_Skip: Data 2 Size (in blocks)", 1}};
// The scheme that uses this accepts a limit of 64 and no other, while Tiny allows 70 unless told
// otherwise.
const std::vector<Setting> kAllow64{{"BB: max allowed", 64}};

// The magic has to be 0; any other value is tested as a refusal further down. The table size also
// sets where the groups after it begin.
std::vector<Setting> TableOf(u32 blocks) {
    return {{"4_Blk_Skip: Table Magic", 0}, {"4_Blk_Skip: Partition Table Size (in blocks)", blocks}};
}

// One range per block, so that neighbours of the chosen blocks stay out of the job and cannot hide
// a wrong placement.
std::vector<sim::BlockRange> Singly(const Blocks& blocks) {
    std::vector<sim::BlockRange> ranges;
    for (u32 block : blocks) ranges.push_back({block, block});
    return ranges;
}

// Larger than any block number in these tests. It stands for an image block that the scheme leaves
// out, mostly because it lies in an area's spares.
constexpr u32 kNowhere = 0xFFFFFFFF;

// image_blocks, flawless and flawed run in parallel: entry i of the last two is the device block
// of image block i. In the first placement the second zone starts at device block 1024, so image
// block 1001 goes there. Bad blocks 5 and 1001 move image block 1000 to 1002, but 1001 keeps its
// place, since a zone's bad blocks do not count in the next one. Image block 2001 is behind the
// last zone and goes nowhere.
struct Placement {
    u32 id;
    std::vector<Setting> settings;
    Geometry geometry;
    Blocks image_blocks;
    Blocks flawless;  // where they lie on a device without bad blocks
    // Chosen next to area borders, and at times on a block's own place, so that both the shift and
    // its end at the border show.
    Blocks bad;
    Blocks flawed;  // and on one with `bad`
};

// clang-format off
const Placement kPlacements[] = {
    {scheme::BBMgr_1000_Logical_Block_Skip, {}, Tiny(2048), {1000, 1001, 2000, 2001}, {1000, 1024, 2023, kNowhere},
        {5, 1001, 1500}, {1002, 1024, 2024, kNowhere}},
    {scheme::BBMgr_1000_Logical_Block_Skip_2, {}, Tiny(4096), {999, 1000, 3999, 4000}, {999, 1024, 4071, kNowhere},
        {5, 1024, 3071}, {1000, 1025, 4071, kNowhere}},
    {scheme::BBMgr_Oki_Data, {}, Tiny(2048), {1000, 1001, 2000, 2001}, {1000, 1024, 2023, kNowhere},
        BlockRun(1, 23), {1023, 1024, 2023, kNowhere}},
    {scheme::BBMgr_PENMAN1, {}, Tiny(2048), {1000, 1001, 1024, 2023, 2024}, {1000, kNowhere, 1024, 2023, kNowhere},
        {5, 1500, 2024}, {1001, kNowhere, 1024, 2025, kNowhere}},
    {scheme::BBMgr_MUSE, {}, Tiny(2048), {10, 11, 14, 1485, 1486, 1536, 1897, 1898},
        {10, kNowhere, 14, 1485, kNowhere, 1536, 1897, kNowhere},
        {1, 2, 3, 20, 1536}, {13, kNowhere, 14, 1486, kNowhere, 1537, 1898, kNowhere}},
    {scheme::BBMgr_MUSE, {}, Tiny(1024), {873, 874}, {873, kNowhere}, {20}, {874, kNowhere}},
    {scheme::BBMgr_MUSE_DSW, {}, Tiny(2048), {1613, 1614, 1664}, {1613, kNowhere, 1664}, {1536}, {1614, kNowhere, 1664}},
    {scheme::BBMgr_LG_Skip, {}, Tiny(2048), {1229, 1230, 1280}, {1229, kNowhere, 1280}, {14, 1280}, {1230, kNowhere, 1281}},
    {scheme::BBMgr_JCH_Skip, {}, Tiny(2048), {20, 21, 2019, 2020, 2032}, {20, 21, 2019, kNowhere, 2032},
        BlockRun(21, 12), {20, 33, 2031, kNowhere, 2032}},
    {scheme::BBMgr_Skip_BBM1, {}, Tiny(8192), {14, 15, 132, 133, 8117, 8118, 8182, 8183, 8185},
        {14, kNowhere, 132, kNowhere, 8117, kNowhere, 8182, kNowhere, 8185},
        {3, 16, 17, 200, 8168, 8184}, {15, kNowhere, 134, kNowhere, 8118, kNowhere, 8183, kNowhere, 8186}},
    {scheme::BBMgr_Skip_BBM, {}, Tiny(8448), {8193, 8195}, {8193, 8195}, {8194}, {8193, 8196}},
    {scheme::BBMgr_Pantech_Skip, kPartitionBytes, Tiny(4096), {1, 2, 1280, 1281, 3200, 3201, 3840},
        {1, kNowhere, 1280, kNowhere, 3200, kNowhere, 3840},
        {1, 700, 1280, 3300}, {2, kNowhere, 1281, kNowhere, 3200, kNowhere, 3841}},
    {scheme::BBMgr_PantechH9_Skip, kPartitionBlocks, kDefaultDevice, {1, 2, 400, 484, 1024, 1025}, {1, kNowhere, 400, kNowhere, 1024, kNowhere},
        {1, 400, 500}, {2, kNowhere, 401, kNowhere, 1024, kNowhere}},
    {scheme::BBMgr_Fuj_Skip, kAllow64, Tiny(2048), {990, 992, 1982, 1984}, {990, 1024, 2014, kNowhere},
        {5, 1000, 1500}, {991, 1024, 2015, kNowhere}},
    {scheme::BBMgr_Pantech_S4, {}, Tiny(2048), {1, 2, 2045}, {1, 2, 2045}, {2, 9}, {1, 3, 2047}},
    {scheme::BBMgr_4_Blk_Skip, TableOf(4), Tiny(2048), {3, 4, 8}, {3, 4, 8}, {5, 6, 15}, {3, 8, 16}},
    {scheme::BBMgr_4_Blk_Skip, TableOf(2), Tiny(2048), {5, 6}, {5, 6}, {7}, {5, 10}},
    {scheme::BBMgr_4_Blk_Skip, TableOf(8), Tiny(2048), {11, 12}, {11, 12}, {13}, {11, 16}},
    {scheme::BBMgr_PAN_No_Map, {}, kDefaultDevice, {5, 6, 479, 480}, {5, 6, 479, kNowhere}, {5, 479, 509, 511}, {510, 6, 508, kNowhere}},
    {scheme::BBMgr_PAN_No_Map, {}, kSmallPage8, {991, 992}, {991, kNowhere}, {991}, {1023, kNowhere}},
    {scheme::BBMgr_PAN_No_Map, {}, {512, 64, 4096, 128, 8, 20}, {239, 240}, {239, kNowhere}, {239}, {255, kNowhere}},
};
// clang-format on

void ExpectPlaces(SchemeRig& rig, u32 socket, const Blocks& image_blocks, Blocks places) {
    // Checks the content of each expected block first, while the indexes of the two lists still
    // agree.
    for (std::size_t index = 0; index < places.size(); ++index) {
        if (places[index] == kNowhere) continue;
        EXPECT_EQ(rig.BlockAt(socket, places[index]), int(image_blocks[index]));
    }
    // Removes the blocks without a place only now, because this breaks the pairing by index. What
    // is left must be exactly the set of written blocks.
    std::erase(places, kNowhere);
    Blocks written = rig.WrittenBlocks(socket);
    // Blocks whose content is no image block, such as a generated table, are not part of the
    // placement and are dropped from the comparison.
    std::erase_if(written, [&](u32 block) { return rig.BlockAt(socket, block) == kOther; });
    EXPECT_THAT(written, testing::UnorderedElementsAreArray(places));
}

// Programs a flawless device and one with bad blocks in the same job. Comparing the full set of
// written blocks also catches an image block that was put somewhere although it has no place.
TEST(AreaSkip, PlacesTheEdgesOfEachAreaAndLeavesOutItsSpares) {
    for (const Placement& test : kPlacements) {
        SCOPED_TRACE(testing::Message() << test.id << " with " << testing::PrintToString(test.bad));
        SchemeRig rig(test.id, test.settings, test.geometry);
        rig.Pattern(test.geometry.blocks).Select(Singly(test.image_blocks)).Socket(4).Socket(2, test.bad);
        ASSERT_TRUE(rig.Run());
        ExpectPlaces(rig, 4, test.image_blocks, test.flawless);
        ExpectPlaces(rig, 2, test.image_blocks, test.flawed);
    }
}

// Reads the flawed device back and expects each placed block under its image number. A block
// without a place must come back erased, and not with whatever the device has in its spares.
TEST(AreaSkip, ReadsTheImageBackAndLeavesTheSparesUnread) {
    for (const Placement& test : kPlacements) {
        // Just these schemes are read back here; other tests below cover reading for some of the
        // rest.
        if (!std::set<u32>{scheme::BBMgr_PENMAN1, scheme::BBMgr_MUSE, scheme::BBMgr_MUSE_DSW, scheme::BBMgr_LG_Skip,
                           scheme::BBMgr_JCH_Skip, scheme::BBMgr_Pantech_Skip, scheme::BBMgr_PantechH9_Skip,
                           scheme::BBMgr_Skip_BBM1}
                 .contains(test.id))
            continue;
        SCOPED_TRACE(test.id);
        SchemeRig rig(test.id, test.settings, test.geometry);
        ASSERT_TRUE(rig.Pattern(test.geometry.blocks).Select(Singly(test.image_blocks)).Socket(2, test.bad).Run());
        // The lists of image blocks ascend, so the last one sets how many blocks the read must
        // cover.
        ASSERT_TRUE(rig.ReadBack(2, test.image_blocks.back() + 1));
        for (std::size_t index = 0; index < test.flawed.size(); ++index) {
            const u32 block = test.image_blocks[index];
            EXPECT_EQ(rig.ReadBackBlock(block), test.flawed[index] == kNowhere ? kErased : int(block));
        }
    }
}

// The last area of this scheme has no spares. Bad block 8185 moves image block 8185 to 8186 and
// would move 8191 to 8192, past the end, which is accepted as long as that block is blank.
TEST(AreaSkip, LastAreaWithoutSparesLetsBlankBlocksDropOffTheDevice) {
    SchemeRig rig(scheme::BBMgr_Skip_BBM1, {}, Tiny(8192));
    ASSERT_TRUE(rig.Pattern(8186).SelectAll().Socket(2, {8185}).Run());
    EXPECT_EQ(rig.BlockAt(2, 8186), 8185);
    // The read covers the full 8192 blocks and verifies, so the block that dropped off must count
    // as erased in both steps.
    ASSERT_TRUE(rig.ReadBack(2, 8192, true));
    EXPECT_EQ(rig.ReadBackBlock(8185), 8185);
    EXPECT_EQ(rig.ReadBackBlock(8191), kErased);
    // The same block, now with data, has to fail the job instead of being lost without a word.
    EXPECT_FALSE(rig.Select({{8191, 8191}}).Pattern(8192).Run()) << "data that has no place";
    EXPECT_EQ(rig.Verdict(2), "fail (read, block 0, page 0)");
}

// The target skips within each area, and would look for a block that is pushed out of its area in the next area's
// place: the device fails alone before anything is programmed into it, whether the block is blank or not. Past the
// device's end, where no area follows, a blank block is no loss.
TEST(AreaSkip, FailsADeviceThatPushesASelectedBlockOutOfItsArea) {
    // Each case has two lists of bad blocks, one that just fits and one that is just too long.
    // Image block 14, for example, goes to 15 with one bad block below it and to 16, where the
    // second area starts, with two. Image block 132 goes to 143 with 11 bad blocks and to 144 with
    // 12.
    const struct {
        const char* what;
        u32 image_blocks;
        std::vector<sim::BlockRange> selection;  // empty: every block
        Blocks fit, unfit;
    } cases[] = {
        {"a blank block into the second area", 14, {}, {3}, {3, 4}},
        {"data into the third area", 200, {{132, 132}}, BlockRun(16, 11), BlockRun(16, 12)},
        {"data off the device", 8192, {{8191, 8191}}, {}, {8190}},
        {"the table off the device", 1, {{0, 0}}, {8191}, BlockRun(8184, 8)},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // A reference run with the good device alone. Its layout and table are what the same
        // device must show when a failing one sits beside it.
        SchemeRig alone(scheme::BBMgr_Skip_BBM1, {}, Tiny(8192));
        alone.Pattern(test.image_blocks);
        test.selection.empty() ? alone.SelectAll() : alone.Select(test.selection);
        ASSERT_TRUE(alone.Socket(4, test.fit).Run());
        const std::vector<int> layout = alone.Layout(4, 0, 8191);
        // Block 8184 holds this scheme's table. The layout would not show a change within the
        // table, so its first page is compared as well.
        const ByteVector table = alone.Page(4, 8184, 0);

        SchemeRig rig(scheme::BBMgr_Skip_BBM1, {}, Tiny(8192));
        rig.Pattern(test.image_blocks);
        test.selection.empty() ? rig.SelectAll() : rig.Select(test.selection);
        EXPECT_FALSE(rig.Socket(4, test.fit).Socket(3, test.unfit).Run());
        EXPECT_EQ(rig.Verdict(3), "fail (read, block 0, page 0)");
        // The message counts all the bad blocks of the socket, not just those of the area that
        // overflowed.
        EXPECT_TRUE(rig.Logged("too many bad block, " + std::to_string(test.unfit.size()) + " bad block in socket 3"));
        EXPECT_THAT(rig.WrittenBlocks(3), IsEmpty());
        EXPECT_EQ(rig.Verdict(4), "pass");
        EXPECT_EQ(rig.Layout(4, 0, 8191), layout);
        EXPECT_THAT(rig.Page(4, 8184, 0), SamePage(table));
    }

    // The same two bad blocks as in the first case, but without selecting all: image block 13
    // lands in 15, the last block of the first area, and block 16 stays erased.
    SchemeRig unselected(scheme::BBMgr_Skip_BBM1, {}, Tiny(8192));
    ASSERT_TRUE(unselected.Pattern(14).Socket(4, {3, 4}).Run()) << "the job does not program image block 14";
    EXPECT_THAT(unselected.Layout(4, 0, 16),
                ElementsAre(0, 1, 2, kBad, kBad, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, kErased));
}

// Runs a device at a scheme's limit beside one over it. The first must pass and the second must
// fail alone, with the scheme's own message.
TEST(AreaSkip, FailsOnlyTheDeviceThatIsOverALimit) {
    const struct {
        u32 id;
        std::vector<Setting> settings;
        Geometry geometry;
        // The longest or nearest list that still passes. In the zone schemes the limits are per
        // zone: the 44 bad blocks from 1002 on are 22 below 1024 and 22 above, and each zone
        // accepts 22, while 23 in zone 0 alone are too many.
        Blocks passing;
        Blocks failing;
        const char* message;
        // How many failures the one socket reports. It is 2 where two checks complain about the
        // same device.
        u32 reports = 1;
    } cases[] = {
        {scheme::BBMgr_1000_Logical_Block_Skip,
         {},
         Tiny(2048),
         BlockRun(1030, 22),
         BlockRun(1030, 30),
         "Too many bad blocks in DUT2 (Zone 1: 30 blks)"},
        {scheme::BBMgr_1000_Logical_Block_Skip,
         {},
         Tiny(2048),
         BlockRun(1002, 44),
         BlockRun(1, 23),
         "Too many bad blocks in DUT2 (Zone 0: 23 blks)"},
        {scheme::BBMgr_1000_Logical_Block_Skip_2,
         {},
         Tiny(2048),
         BlockRun(1, 24),
         BlockRun(1, 25),
         "(Zone 0: 25 blks)"},
        {scheme::BBMgr_Oki_Data, {}, Tiny(2048), BlockRun(1, 23), BlockRun(1, 24), "(Zone 0: 24 blks)"},
        {scheme::BBMgr_Oki_Data, {}, Tiny(2048), BlockRun(1030, 24), BlockRun(1030, 25), "(Zone 1: 25 blks)"},
        {scheme::BBMgr_PENMAN1,
         {},
         Tiny(2048),
         BlockRun(1, 23),
         BlockRun(1, 24),
         "translated error blk = 1000, skt = 1 \n"},
        {scheme::BBMgr_PENMAN1,
         {},
         Tiny(2048),
         BlockRun(1001, 47),
         BlockRun(1001, 49),
         "too many bad block, 49 bad block in socket 3"},
        {scheme::BBMgr_PENMAN1, {}, Tiny(2048), {1}, {0}, "Both blocks for map table are bad on DUT2", 2},
        {scheme::BBMgr_MUSE,
         {},
         Tiny(2048),
         {1, 2, 13},
         {1, 2, 12, 13},
         "too many bad block in paartition 2 of socket 3"},
        {scheme::BBMgr_MUSE, {}, Tiny(2048), BlockRun(14, 50), BlockRun(14, 52), "paartition", 2},
        {scheme::BBMgr_LG_Skip, {}, Tiny(2048), BlockRun(14, 50), BlockRun(14, 52), "paartition", 1},
        {scheme::BBMgr_MUSE_DSW, {}, Tiny(2048, 200), BlockRun(1664, 150), BlockRun(1664, 151), "paartition"},
        {scheme::BBMgr_JCH_Skip, {}, Tiny(2048), {21}, {19, 20}, "Bad Block in Part1 on DUT2", 2},
        {scheme::BBMgr_JCH_Skip, {}, Tiny(2048), {2031}, {2032}, "Bad Block in Part3 on DUT2"},
        {scheme::BBMgr_JCH_Skip,
         {},
         Tiny(2048),
         BlockRun(50, 12),
         BlockRun(50, 13),
         "in part2, there is 13 bad blocks on DUT2"},
        {scheme::BBMgr_Pantech_S4, {}, Tiny(2048), {2}, {1}, "BOOT_BLOCK or DMSS is bad in socket 3"},
        {scheme::BBMgr_Skip_BBM1, {}, Tiny(8192), BlockRun(8104, 50), BlockRun(200, 64), "To many bad blocks on Skt3"},
        {scheme::BBMgr_Skip_BBM,
         {},
         Tiny(8704, 300),
         BlockRun(8200, 253),
         BlockRun(8200, 254),
         "254 bad block in socket 3"},
        {scheme::BBMgr_Skip_BBM, {}, Tiny(8448), {8194}, {0}, "Block 0 is bad on Skt3"},
        {scheme::BBMgr_4_Blk_Skip,
         TableOf(4),
         Tiny(2048, 8),
         {4, 8},
         {4, 8, 12},
         "To many bad blocks on Skt3, need:9 blocks"},
        {scheme::BBMgr_PAN_No_Map,
         {},
         kSmallPage8,
         BlockRun(2000, 32),
         BlockRun(1, 33),
         "Too many bad blocks in SKT3 (33 bad blks)"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.id << ": " << test.message);
        SchemeRig rig(test.id, test.settings, test.geometry);
        // One selection serves all the schemes: blocks near the start, at the end of the first
        // thousand and at the end of the image.
        rig.Pattern(2000).Select({{1, 2}, {990, 1000}, {1999, 1999}}).Socket(4, test.passing).Socket(3, test.failing);
        EXPECT_FALSE(rig.Run());
        EXPECT_TRUE(rig.Passed(4)) << rig.ErrorText();
        EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));
        EXPECT_EQ(rig.Failures().size(), test.reports);
        EXPECT_TRUE(rig.Logged(test.message));
    }
}

// In this scheme a single bad block at an area's border is enough to overflow the area. The
// failure already comes at power-up, before any operation, and it is reported for socket 4 alone.
TEST(AreaSkip, EndsTheJobWhereAnAreaOverflows) {
    // The name is the one that the message gives to the place the area runs into, so the four bad
    // blocks must lead to four different texts.
    const std::pair<u32, const char*> areas[] = {{15, "APP"}, {16, "Data"}, {8167, "Loader"}, {8193, "Invalid"}};
    for (const auto& [bad, name] : areas) {
        SchemeRig rig(scheme::BBMgr_Skip_BBM, {}, Tiny(8448));
        EXPECT_FALSE(rig.Socket(4, {bad}).Socket(3).PowerUp());
        EXPECT_THAT(rig.FailedSockets(), ElementsAre(4));
        EXPECT_TRUE(rig.Logged("Skt4: Device Block in block map exceeds device " + std::string(name) + " start."));
    }

    SchemeRig full(scheme::BBMgr_Pantech_Skip, kPartitionBytes, Tiny(4096));
    // A size of 1919 * 0x4200 bytes gives 1920 blocks, which fill the area from 1280 to 3199
    // completely. The flawless device passes, and the one with bad block 3199 has no spare to fall
    // back on.
    EXPECT_TRUE(full.Set("Pantech: Data 1 Size (in bytes)", 1919 * 0x4200).PowerUp());
    EXPECT_FALSE(full.Socket(4, {3199}).Socket(3).PowerUp());
    EXPECT_THAT(full.FailedSockets(), ElementsAre(4));
    EXPECT_TRUE(full.Logged("Skt4: Device Block in block map exceeds device FS start."));
}

// Most values sit on or next to a limit. 0x14A0000 bytes are 1280 * 0x4200, so one byte more is
// refused, and Data 1 has 1024 - 384 = 640 blocks of room, so 641 are too many.
TEST(AreaSkip, RefusesADeviceOrSettingThatItWasNotMadeFor) {
    const std::tuple<u32, std::vector<Setting>, Geometry, const char*> cases[] = {
        {scheme::BBMgr_1000_Logical_Block_Skip, {}, Tiny(1023), "Device does not contain the correct number of blocks"},
        {scheme::BBMgr_1000_Logical_Block_Skip,
         {{"Bad Block Marker Offset", 1}},
         Tiny(2048),
         "Invalid setting for \"BB Marker Offset\""},
        {scheme::BBMgr_MUSE, {}, Tiny(128), "more than 164 blocks"},
        {scheme::BBMgr_Skip_BBM, {}, Tiny(8264), "more than 8194 blocks"},
        {scheme::BBMgr_Skip_BBM1, {}, Tiny(8184), "more than 8184 blocks"},
        {scheme::BBMgr_JCH_Skip, {}, Tiny(1024), "2048 blocks"},
        {scheme::BBMgr_JCH_Skip, {}, Tiny(4096), "2048 blocks"},
        {scheme::BBMgr_Pantech_Skip, kPartitionBytes, Tiny(2048), "3200 blocks"},
        {scheme::BBMgr_Pantech_Skip, {kPartitionBytes[0]}, Tiny(4096), "Missing parameter: Pantech: Data 1"},
        {scheme::BBMgr_Pantech_Skip,
         {{kPartitionBytes[0].name, 0x14A0001}},
         Tiny(4096),
         "Too many bytes in Boot and DMSS Code"},
        {scheme::BBMgr_PantechH9_Skip, kPartitionBlocks, WithBlocks(kDefaultDevice, 512), "1024 blocks"},
        {scheme::BBMgr_PantechH9_Skip, kPartitionBlocks, {2048, 64, 4096, 128, 8, 40}, "2048 + 64"},
        {scheme::BBMgr_PantechH9_Skip,
         {kPartitionBlocks[0], {kPartitionBlocks[1].name, 641}},
         kDefaultDevice,
         "Data 1 Size too large"},
        {scheme::BBMgr_PantechH9_Skip,
         {{kPartitionBlocks[0].name, 0}, kPartitionBlocks[1], kPartitionBlocks[2]},
         kDefaultDevice,
         "no room"},
        {scheme::BBMgr_MB3000_MP_BT, {}, kSmallPage8, "2048 + 64"},
        {scheme::BBMgr_Fuj_Skip, {}, kDefaultDevice, "exactly 64"},
        {scheme::BBMgr_Fuj_Skip, {}, Tiny(2048, 65), "exactly 64"},
        {scheme::BBMgr_Fuj_Skip, kAllow64, Tiny(1024), "2048 blocks"},
        {scheme::BBMgr_4_Blk_Skip, TableOf(0), Tiny(2048), "must not be 0"},
        {scheme::BBMgr_4_Blk_Skip, {{"4_Blk_Skip: Table Magic", 1}}, Tiny(2048), "Magic Number mismatch"},
        {scheme::BBMgr_PAN_No_Map, {}, WithBlocks(kDefaultDevice, 256), "boot area"},
    };
    for (const auto& [id, settings, geometry, text] : cases) {
        EXPECT_TRUE(SchemeRig(id, settings, geometry).EndsInError(553, text)) << id << ": " << text;
    }
    // Kept apart from the table because this device is refused with error 40 and not 553.
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_PAN_No_Map, {}, kLargePage16)
                    .EndsInError(40, "Device with these parameters is not found"));
}

// With the setting at 1, the zero at spare byte 0 of block 1 must not count, so block 1 is
// programmed like any other. The zero at spare byte 53 makes block 2 bad, and image block 2 moves
// to 3.
TEST(AreaSkip, LooksForTheMarkAtSpareByte53OnRequest) {
    SchemeRig rig(scheme::BBMgr_1000_Logical_Block_Skip, {{"Bad Block Marker Offset", 1}});
    rig.Chip(4).SetByte(1, 0, 2048, 0x00);
    rig.Chip(4).SetByte(2, 0, 2048 + 53, 0x00);
    ASSERT_TRUE(rig.Run());
    EXPECT_THAT(rig.Layout(4, 0, 4), ElementsAre(0, 1, kOther, 2, 3));
}

// A spare that takes pushed data has to be erased first, but one that is not needed must be left
// alone. Which spares are needed depends on the bad blocks of the device in the socket, so the rig
// changes the device between two runs.
TEST(AreaSkip, ErasesTheSparesThatThisSetOfDevicesIsPushedInto) {
    SchemeRig rig(scheme::BBMgr_Pantech_Skip, kPartitionBytes, Tiny(4096));
    const auto insert_used_device = [&](const Blocks& bad) {
        rig.Socket(4, bad);
        // Dirties page 3, the last page of a Tiny block, in two spares of the first area and one
        // of the third.
        for (u32 block : {2, 3, 3201}) rig.Chip(4).SetByte(block, 3, 0, 0x00);
    };
    rig.Pattern(4096).Select({{0, 1}, {3200, 3200}});
    insert_used_device({1, 3200});
    ASSERT_TRUE(rig.Run());
    // Bad block 1 pushes image block 1 into block 2, which was erased and programmed. Block 3 was
    // not needed and still has the old byte.
    EXPECT_THAT(rig.Layout(4, 0, 3), ElementsAre(0, kBad, 1, kOther));
    EXPECT_EQ(rig.BlockAt(4, 3201), 3200);

    insert_used_device({});
    ASSERT_TRUE(rig.Run());
    // Without bad blocks neither spare is needed. Had the job kept the first device's needs, block
    // 2 would be erased here.
    EXPECT_THAT(rig.Layout(4, 0, 3), ElementsAre(0, 1, kOther, kOther));
}

// The image fills 127 of 128 blocks, so one bad block moves image block 126 to 127 and passes,
// while two would move it to 128. Here no check at power-up keeps the device out: blocks 0 and 1
// of the failing one have been programmed.
TEST(SkipWithoutReserve, FailsADeviceOnlyWhenDataIsPushedOffItsEnd) {
    SchemeRig rig(scheme::BBMgr_Pantech_S4, {}, Tiny(128));
    rig.Pattern(127).SelectAll().Socket(4, {7}).Socket(3, {7, 8});
    EXPECT_FALSE(rig.Run());
    EXPECT_TRUE(rig.Passed(4));
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));
    EXPECT_THAT(rig.Layout(3, 0, 1), ElementsAre(0, 1));
}

// The table takes four blocks, and blocks 0 to 19 form the primary area. With the host's flag set,
// what follows the table moves up by 16, so the selected blocks 4 and 5 become 20 and 21.
TEST(GroupSkip, MovesWhatFollowsTheTableBehindThePrimaryAreaAtTheHostsFlag) {
    SchemeRig rig(scheme::BBMgr_4_Blk_Skip, TableOf(4), Tiny(128));
    rig.Pattern(64).Select({{0, 5}}).RangeBlocks(128).Socket(4).GetHost().Script().range_flag = 1;
    ASSERT_TRUE(rig.Run({Operation::Program, Operation::Verify}));
    EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(0, 1, 2, 3, 20, 21));
    // The data moves with the place: device blocks 20 and 21 hold image blocks 20 and 21, not 4
    // and 5.
    EXPECT_THAT(rig.Layout(4, 20, 21), ElementsAre(20, 21));

    // A device without a primary area gets the image from block 20 on, where the table has its second copy.
    ASSERT_TRUE(rig.Socket(4).Socket(3, {0, 4, 8, 12, 16}).Run({Operation::Program, Operation::Verify}));
    EXPECT_TRUE(rig.Logged("There are too many bad blocks in Primary Partition Area"));
    EXPECT_THAT(rig.Layout(4, 0, 1), ElementsAre(0, 1));
    EXPECT_THAT(rig.Layout(3, 20, 21), ElementsAre(20, 21));
}

// Puts the value as text at byte 4 of page 1 in block 0, where the scheme reads it from the image.
// Pattern comes first, since the patch has to lie on top of it.
SchemeRig& WithSystemValue(SchemeRig& rig, std::string_view value) {
    return rig.Pattern(4096).Patch(0, 1, 4, Ascii(value));
}

// The value 0x10 stands for 16 system blocks at the top, 4080 to 4095. The last 24 spares
// therefore end below them and start at 4096 - 16 - 24 = 4056, whereas the other zones have their
// spares right at the zone's end.
TEST(SystemBlockZones, TakeTheLastSparesFromBelowTheSystemBlocks) {
    SchemeRig rig(scheme::BBMgr_PENMAN3, {}, Tiny(4096));
    ASSERT_TRUE(WithSystemValue(rig, "0x10").SelectAll().PowerUp());
    // Starts from all block numbers and removes the selected ones. The selection is known after
    // power-up, once the scheme has read the value from the image.
    Blocks left_out = BlockRun(0, 4096);
    std::erase_if(left_out, [&](u32 block) { return rig.IsSelected(block); });
    Blocks spares = BlockRun(1001, 23);
    for (u32 first : {2024, 3048, 4056}) std::ranges::copy(BlockRun(first, 24), std::back_inserter(spares));
    EXPECT_EQ(left_out, spares);
}

// Each socket fails for a reason of its own: bad block 1500 costs image block 2024 its place, bad
// block 2030 costs image block 2030 its own, and socket 1 has two bad system blocks. Socket 4
// passes although bad block 5 moves image block 1000 to 1001.
TEST(SystemBlockZones, FailADeviceOnWhichABlockHasNoGoodPlaceOfItsOwn) {
    SchemeRig rig(scheme::BBMgr_PENMAN3, {}, Tiny(2048));
    WithSystemValue(rig, "07F0").Pattern(2048).Select({{1000, 1001}, {2024, 2031}});
    rig.Socket(4, {5}).Socket(3, {1500}).Socket(2, {2030}).Socket(1, {2032, 2033});
    EXPECT_FALSE(rig.Run());
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(1, 2, 3));
    EXPECT_TRUE(rig.Logged("Image block 2024 has no good block of its own on Skt3"));
    EXPECT_TRUE(rig.Logged("Image block 2030 has no good block of its own on Skt2"));
    // One message for each of the bad system blocks 2032 and 2033.
    EXPECT_EQ(std::ranges::count(rig.Events(), "system block is bad on DUT4"), 2);
    EXPECT_THAT(rig.Layout(4, 1000, 1002), ElementsAre(kErased, 1000, kErased));
    EXPECT_THAT(rig.Layout(4, 2024, 2025), ElementsAre(2024, 2025));

    // The first zone has 23 spares, 1001 to 1023, so 24 bad blocks would push image block 1000 to
    // 1024, the start of the next zone. With image block 999 alone in the job, as tried below, the
    // last place 1023 is still good enough.
    rig.EmptySockets().Socket(4, BlockRun(100, 24)).Socket(3);
    EXPECT_FALSE(rig.Run());
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(4));
    EXPECT_TRUE(rig.Logged("Skt4: too many bad block"));
    EXPECT_THAT(rig.WrittenBlocks(4), IsEmpty());

    // Unselected, the block that leaves its zone has no place, and a read leaves it out.
    ASSERT_TRUE(rig.Select({{999, 999}}).Socket(4, BlockRun(100, 24)).Run());
    ASSERT_TRUE(rig.ReadBack(4, 1001));
    EXPECT_EQ(rig.ReadBackBlock(999), 999);
    EXPECT_EQ(rig.ReadBackBlock(1000), kErased);
}

// The added blocks are the last two of each 2048: 2046, 2047, 4094 and 4095 on the device with
// 4096 blocks. They count as bad from then on, which the log of the larger-page device shows.
TEST(ClosingUpZones, MarkTheAddedBadBlocks) {
    SchemeRig small(scheme::BBMgr_Oki_Data, {{"Oki Data: Add Bad Blocks", 1}}, kSmallPage8);
    ASSERT_TRUE(small.Run());
    EXPECT_THAT(small.WrittenBlocks(4), ElementsAre(0, 1, 2, 3, 2046, 2047, 4094, 4095));
    // On a small page the mark is the F0 at 517, spare byte 5, and page 1 carries it too. Its
    // neighbours stay FF, and page 2 is not touched.
    EXPECT_THAT(small.Read(4, 4095, 1, 516, 3), SamePage(Hex("FF F0 FF")));
    EXPECT_TRUE(small.IsPageErased(4, 4095, 2));

    SchemeRig large(scheme::BBMgr_Oki_Data, {{"Oki Data: Add Bad Blocks", 1}});
    ASSERT_TRUE(large.Run());
    EXPECT_TRUE(large.Logged("Skt4 bad blocks= < 2> 2046, 2047,"));
    // On a large page the mark is at 2048, spare byte 0.
    EXPECT_THAT(large.Read(4, 2046, 0, 2047, 3), SamePage(Hex("FF F0 FF")));
}

// The device does not tell how many blank blocks the image had between its data, so the read
// closes them up within a zone: image blocks 4 and 5 come back as 2 and 3. The second zone starts
// at 1001 again, however few blocks the first one had.
TEST(ClosingUpZones, ReadEachZoneWithoutItsBlankBlocks) {
    // Ranges of 32 blocks split the zones into many reads, and 2048 takes the device in one. The
    // result must not depend on it.
    for (u32 range_blocks : {32, 2048}) {
        SchemeRig rig(scheme::BBMgr_Oki_Data, {}, Tiny(2048));
        rig.Pattern(2048).Select({{0, 1}, {4, 5}, {1001, 1040}}).RangeBlocks(range_blocks).Socket(3, {1, 1030});
        ASSERT_TRUE(rig.Run());
        ASSERT_TRUE(rig.SelectAll().ReadBack(3, 2048, true));
        const std::pair<u32, int> expected[] = {{1, 1},       {2, 4},       {3, 5},         {4, kErased},
                                                {1001, 1001}, {1040, 1040}, {1041, kErased}};
        for (const auto& [block, content] : expected) EXPECT_EQ(rig.ReadBackBlock(block), content) << block;
    }
}

// The image has 1001 blocks for the first zone and 1000 for the second, the most that they take.
// Nothing is blank within them, so closing up must leave each block under its own number, in spite
// of bad block 7.
TEST(ClosingUpZones, ReadZonesThatTheImageFills) {
    SchemeRig rig(scheme::BBMgr_Oki_Data, {}, Tiny(2048));
    ASSERT_TRUE(rig.Pattern(2001).Select({{0, 2000}}).Socket(4, {7}).Run());
    ASSERT_TRUE(rig.ReadBack(4, 2048, true));
    const std::pair<u32, int> expected[] = {{7, 7}, {1000, 1000}, {1001, 1001}, {2000, 2000}, {2001, kErased}};
    for (const auto& [block, content] : expected) EXPECT_EQ(rig.ReadBackBlock(block), content) << block;
}

TEST(ClosingUpZones, NeverDropDataThatHasNoPlace) {
    // Plain skipping puts a block into the first zone's spares.
    SchemeRig rig(scheme::BBMgr_Skip, {}, Tiny(2048));
    // Sets up a device that does not follow the zones: image block 1010 lies in device block 1010,
    // a spare of the first zone.
    ASSERT_TRUE(rig.Pattern(2048).Select({{0, 1}, {1010, 1010}}).Run());
    ASSERT_TRUE(rig.Set("Bad block handling type", scheme::BBMgr_Oki_Data).RangeBlocks(2048).ReadBack(4, 2048));
    EXPECT_EQ(rig.ReadBackBlock(2), 1010);
    // In ranges of 32 blocks the data is found while reading the range from 992 to 1023, but
    // closing up gives it image block 2, which an earlier range has covered. The read must fail,
    // as it could deliver the block nowhere.
    EXPECT_FALSE(rig.RangeBlocks(32).ReadBack(4, 2048));
    EXPECT_EQ(rig.ErrorText(), "Device block 1010 belongs in image block 2, outside the range being read");

    // Plain skipping now writes 1002 blocks in a row, one more than the first zone can hold, so
    // the zone scheme must refuse to read the device.
    ASSERT_TRUE(rig.Set("Bad block handling type", scheme::BBMgr_Skip).Select({{0, 1001}}).Run());
    EXPECT_FALSE(rig.Set("Bad block handling type", scheme::BBMgr_Oki_Data).ReadBack(4, 2048));
    EXPECT_EQ(rig.ErrorText(), "Improper Format - Device has over 1000 good blocks in a zone");
}

}  // namespace
}  // namespace nandgang::test
