// The schemes that differ from plain skipping in their marks, their required-good blocks or the pages they leave
// out, and the one for reading devices.
#include "sim/Programmer.h"
#include "support/SchemeRig.h"

namespace nandgang::test {
namespace {

const std::vector<Setting> kArea100To103{{"Required good block area: Start block", 100},
                                         {"Required good block area: Number of blocks", 4}};

TEST(RequiredGoodBlocks, FailADeviceInsideTheAreaAndAreSkippedBehindIt) {
    const struct {
        u32 id;
        std::vector<Setting> settings;
        // The last block that must be good: 100 + 4 - 1 = 103 for the configured area, while the
        // other two schemes start at block 0 and need no settings.
        u32 last_required;
        sim::FailureReport report;
        const char* message;
    } cases[] = {
        {scheme::BBMgr_Skip_RGB,
         kArea100To103,
         103,
         {AlgorithmTypes::READ, 0x02, 0x67800, 0},
         "Skt3 bad blocks= <disabled>"},
        {scheme::BBMgr_Skip_Inventec, {}, 9, {AlgorithmTypes::READ, 0x02, 0x9800, 0}, "Skt3 bad blocks= <disabled>"},
        {scheme::BBMgr_CMCS_Skip,
         {},
         11,
         {AlgorithmTypes::READ, 0x02, 0, 1},
         "in the first 12 Blocks on the Socket 3\n"},
    };
    for (const auto& [id, settings, last, report, message] : cases) {
        SCOPED_TRACE(id);
        SchemeRig rig(id, settings);
        // The three devices surround the area's end: socket 3 is bad on its last block, socket 4
        // on the first block behind it and socket 2 one block further.
        rig.Pattern(200).Select({{last, last + 1}}).Socket(4, {last + 1}).Socket(3, {last}).Socket(2, {last + 2});
        EXPECT_FALSE(rig.Run());
        // Exactly one failure is reported, that of socket 3. In the first two cases its address
        // follows the block: 103 * 0x1000 + 0x800 = 0x67800 and 9 * 0x1000 + 0x800 = 0x9800.
        EXPECT_THAT(rig.Failures(), ElementsAre(report));
        EXPECT_TRUE(rig.Logged(message));
        EXPECT_TRUE(rig.Passed(4) && rig.Passed(2));
        // Behind the area the usual skipping applies, so the image block that meets the bad one
        // moves up by one.
        EXPECT_THAT(rig.PlacesOf(4, last + 1), ElementsAre(last + 2));
        EXPECT_THAT(rig.PlacesOf(2, last + 1), ElementsAre(last + 1));
    }
}

TEST(RequiredGoodBlocks, EndTheJobOnABadSettingOrWhenNoDeviceIsLeft) {
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_Skip_RGB)
                    .EndsInError(553, "Missed Special Feature 'Required good block area: Start block'"));
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_Skip_RGB, {kArea100To103[0]})
                    .EndsInError(553, "'Required good block area: Number of blocks'"));
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_Skip_Inventec, {}, kLargePage16).EndsInError(553, "Only Large page devices"));
    // A bad block in the area fails its device, and as this is the only device, the job ends with
    // an error instead.
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_Skip_RGB, kArea100To103)
                    .Socket(4, {100})
                    .EndsInError(553, "Unknown error calling ReportBadBlock"));
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_CMCS_Skip).Socket(4, {11}).EndsInError(553, "Failing device"));
}

std::vector<Setting> MarkAt(u32 offset, u32 masks = 0) {
    return {{"Bad Block Marker Offset", offset}, {"Bad Block Mark Masks", masks}};
}

// Offsets count spare bytes; on a 16-bit bus the high byte of a word comes first.
TEST(SpecialMarks, MakeABlockBadOnlyWhenEveryTestedPlaceIsMarked) {
    // Each case names spare offsets that are zeroed together: the set in bad must get its block
    // skipped, and the set in good must not, as it lacks a tested place. With an offset of 10,
    // bytes 0, 5 and 10 are needed, and 0 and 5 alone leave the block good. Offset 31 adds no
    // place of its own, and neither does 63 for BBMark2. On a 16-bit bus offset 7 is the word in
    // bytes 14 and 15; mask 1 tests odd bytes and mask 2 even ones.
    const struct {
        u32 id;
        std::vector<Setting> settings;
        Geometry geometry;
        std::vector<u32> bad;
        std::vector<u32> good;
    } cases[] = {
        {scheme::BBMgr_Skip_BBMark, MarkAt(10), kDefaultDevice, {0, 5, 10}, {0, 5}},
        {scheme::BBMgr_Skip_BBMark, MarkAt(31), kDefaultDevice, {0, 5}, {0, 31}},
        {scheme::BBMgr_Skip_BBMark, MarkAt(2), kSmallPage8, {0, 2, 5}, {2, 5}},
        {scheme::BBMgr_Skip_BBMark, MarkAt(15), kSmallPage8, {0, 5, 15}, {0, 5}},
        {scheme::BBMgr_Skip_BBMark, MarkAt(31), kSmallPage8, {0, 5}, {0, 15}},
        {scheme::BBMgr_Skip_BBMark, MarkAt(7, 0), kLargePage16, {0, 11, 14}, {0, 11}},
        {scheme::BBMgr_Skip_BBMark, MarkAt(7, 1), kLargePage16, {1, 11, 15}, {0, 10, 14}},
        {scheme::BBMgr_Skip_BBMark, MarkAt(7, 2), kLargePage16, {0, 10, 14}, {1, 11, 15}},
        {scheme::BBMgr_Skip_BBMark2, MarkAt(40), kDefaultDevice, {0, 5, 40}, {0, 5}},
        {scheme::BBMgr_Skip_BBMark2, MarkAt(63), kDefaultDevice, {0, 5}, {5, 63}},
        {scheme::BBMgr_Skip_BBMark2, MarkAt(7, 0), kLargePage16, {0, 11, 14}, {0, 11}},
        {scheme::BBMgr_Skip_BBMark2, MarkAt(7, 3), kLargePage16, {0, 11, 14}, {0, 11}},
        {scheme::BBMgr_Skip_BBflag, {}, kDefaultDevice, {4, 5}, {0, 5}},
        {scheme::BBMgr_Skip_BBflag, {}, kLargePage16, {8, 10}, {0, 8}},
        {scheme::BBMgr_Centrality, {}, kDefaultDevice, {4, 5}, {0, 4}},
        {scheme::BBMgr_Centrality, {}, kLargePage16, {9, 10}, {8, 10}},
        {scheme::BBMgr_SAM_BSP_Custom, {}, kLargePage16, {9, 10}, {8, 10}},
        {scheme::BBMgr_Magellan_Nav_Skip, {}, kDefaultDevice, {5}, {0, 4, 6}},
    };
    for (const auto& [id, settings, geometry, bad, good] : cases) {
        SCOPED_TRACE(testing::Message() << id << " with " << testing::PrintToString(bad));
        SchemeRig rig(id, settings, geometry);
        // Socket 3 has an ordinary bad block, to show that it is still found next to the special
        // marks.
        rig.Socket(3, {3});
        // Block 1 gets the marks that must not count and block 2 those that must. The marks are
        // set in the chip directly, so the rig does not add its own.
        for (u32 offset : good) rig.Chip(4).SetByte(1, 0, geometry.main_bytes + offset, 0x00);
        for (u32 offset : bad) rig.Chip(4).SetByte(2, 0, geometry.main_bytes + offset, 0x00);
        ASSERT_TRUE(rig.Run());
        // Block 1 is used in spite of its marks. Block 2 is passed over and shows as kOther.
        EXPECT_THAT(rig.Layout(4, 0, 4), ElementsAre(0, 1, kOther, 2, 3));
        EXPECT_THAT(rig.Layout(3, 0, 4), ElementsAre(0, 1, 2, kBad, 3));
    }
}

TEST(SpecialMarks, FindNothingWithAnUnknownMask) {
    SchemeRig rig(scheme::BBMgr_Skip_BBMark, MarkAt(7, 3), kLargePage16);
    // Block 2 is bad, but with mask 3 the scan tests nothing that matches and reports zero bad
    // blocks, so the device passes. BBMark2 accepts the same mask and does find its marks.
    ASSERT_TRUE(rig.Socket(4, {2}).PowerUp());
    EXPECT_TRUE(rig.Logged("Skt4 bad blocks= < 0>"));
}

TEST(SpecialMarks, RefuseWhatTheyCannotTest) {
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_Skip_BBMark).EndsInError(553, "Missing parameter: Bad Block Marker Offset"));
    // The first offset refused is 32, or 16 on small pages, whose spare area ends at byte 15.
    // Offset 31 is still accepted there, as it adds no place to test.
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_Skip_BBMark, MarkAt(32)).EndsInError(553, "offset 32"));
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_Skip_BBMark, MarkAt(16), kSmallPage8)
                    .EndsInError(553, "offset 16 lies beyond the spare area"));
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_Skip_BBMark2, MarkAt(64))
                    .EndsInError(553, "bad block mark offset is over a spare size"));
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_Magellan_Nav_Skip, {}, kLargePage16).EndsInError(553, "niether 16 nor 8"));
}

TEST(SpecialMarks, PauseBeforeEachPageByTheVersionOfTheFpga) {
    for (const auto& [engine, pause] : {std::pair{true, 1U}, {false, 6U}}) {
        SchemeRig rig(scheme::BBMgr_Skip_BBMark2, MarkAt(10));
        ASSERT_TRUE(rig.Pattern(1).Engine(engine).PowerUp());
        // Run powers the device up again, so the delay of one power-up is measured first and
        // counted twice below. What remains is the pause for each of the block's 64 pages: 64 ms
        // with the engine and 384 ms without it.
        const u64 per_power_up = rig.GetProgrammer().GetOs().DelayedMilliseconds();
        ASSERT_TRUE(rig.Run({Operation::Program}));
        EXPECT_EQ(rig.GetProgrammer().GetOs().DelayedMilliseconds(), 2 * per_power_up + 64 * pause);
    }
}

TEST(MlcSkip, LeavesTheTargetsPagesOfTheFirstBlockErased) {
    const std::pair<u32, std::vector<u32>> cases[] = {{scheme::BBMgr_Skip_MLC, {2, 3, 4, 5, 126, 127}},
                                                      {scheme::BBMgr_Skip_MLC2, {4, 5, 6, 7, 8, 9, 126, 127}}};
    for (const auto& [id, withheld] : cases) {
        SchemeRig rig(id, {}, {256, 128, 2048, 64, 8, 10});
        ASSERT_TRUE(rig.Pattern(2).Socket(4, {1}).Socket(3, {2}).Run());
        std::vector<u32> erased = BlockRun(0, 128);
        // Pages that match the image are removed, which leaves those that the scheme held back.
        std::erase_if(erased, [&](u32 page) { return rig.Page(4, 0, page) == rig.ImagePage(0, page); });
        EXPECT_EQ(erased, withheld);
        // A page that differs might still have been programmed, so the count of programmed pages
        // is checked too: 122 of 128 for the first scheme and 120 for the second.
        EXPECT_EQ(rig.Chip(3).ProgramCount(0), 128 - withheld.size());
        // The first block's gaps do not change the skipping: with block 1 bad, image block 1 lands
        // on block 2.
        EXPECT_EQ(rig.BlockAt(4, 2), 1);
        EXPECT_EQ(rig.BlockAt(3, 1), 1);
    }
}

TEST(MlcSkip, ProgramsNoBlankPageButVerifiesIt) {
    SchemeRig rig(scheme::BBMgr_Skip_MLC3);
    // Image block 1 is blank apart from the last spare byte of page 7. One such byte makes the
    // page worth programming, and bad block 1 on socket 4 moves it to device block 2.
    rig.Engine(false).Pattern(1).Patch(1, 7, 2111, Hex("FE")).Socket(4, {1}).Socket(3);
    ASSERT_TRUE(rig.Run());
    EXPECT_EQ(rig.Chip(4).ProgramCount(2), 1U);
    EXPECT_THAT(rig.Read(4, 2, 7, 2110, 2), SamePage(Hex("FF FE")));

    // Page 9 is blank in the image and was not programmed, so a verify that passed over blank
    // pages would miss these 64 zero bytes.
    rig.Chip(3).SetPage(1, 9, ByteVector(64, 0x00));
    EXPECT_FALSE(rig.Run({Operation::Verify}));
    EXPECT_EQ(rig.Verdict(3), "fail (verify, block 1, page 9)");
}

constexpr const char* kMove = "BBM RB: Move Read Blocks";
constexpr const char* kFrom = "BBM RB: Read Chip Blocks From";
constexpr const char* kTotal = "BBM RB: Total Read Blocks";

TEST(ReadBack, ReadsAWindowOfTheDevice) {
    // The device holds image blocks 0, 1, 2, a bad block, 3 and 4. A bad block leaves a gap in the
    // buffer unless reading bad blocks is switched on. A window of three from block 2 covers 2, 3
    // and 4, which stay in place or, when moved, start at 0. A start of 64 lies behind the last of
    // the 64 blocks and gives the same result as no window.
    const std::pair<std::vector<Setting>, std::vector<int>> cases[] = {
        {{}, {0, 1, 2, kErased, 3, 4}},
        {{{"BBM RB: Read Bad Blocks", 1}}, {0, 1, 2, kBad, 3, 4}},
        {{{kFrom, 2}, {kTotal, 3}}, {kErased, kErased, 2, kErased, 3, kErased}},
        {{{kMove, 1}, {kFrom, 2}, {kTotal, 3}}, {2, kErased, 3, kErased, kErased, kErased}},
        {{{kMove, 1}, {kFrom, 64}, {kTotal, 0xFFFFFFFF}}, {0, 1, 2, kErased, 3, 4}},
    };
    for (const auto& [settings, expected] : cases) {
        SchemeRig rig(scheme::BBMgr_Skip, {}, WithBlocks(kDefaultDevice, 64));
        ASSERT_TRUE(rig.Pattern(5).Socket(4, {3}).Run());
        // The rig changes to the reading scheme after programming, so the chip keeps the data that
        // the plain scheme laid out.
        ASSERT_TRUE(rig.Set("Bad block handling type", scheme::BBMgr_ReadBack).Set(settings).ReadBack(4, 6, true));
        for (u32 block = 0; block < 6; ++block) EXPECT_EQ(rig.ReadBackBlock(block), expected[block]) << block;
    }
}

TEST(ReadBack, EndsAMovedWindowWithTheDeviceAndFailsNoDevice) {
    SchemeRig rig(scheme::BBMgr_ReadBack, {{kMove, 1}, {kFrom, 2040}});
    // Sixty bad blocks do not fail the device, because this scheme reads them back and does not
    // have to place an image around them.
    ASSERT_TRUE(rig.Socket(4, BlockRun(0, 60)).ReadBack(4, 32));
    // No total is set, so the window runs from 2040 to the device's end: 2048 - 2040 = 8 blocks,
    // which fill places 0 to 7.
    EXPECT_TRUE(rig.Logged("#2040th ~ #2047th blocks of the chip will located from 0th ~ #7th blocks"));
}

TEST(ReadBack, TakesItsMarkFromTheSettings) {
    // Style 3 takes the place of the mark from a second setting and refuses to start without it.
    // The place is a spare offset, so 63 is the highest on this device.
    SchemeRig rig(scheme::BBMgr_ReadBack, {{"BBM RB: BB Mark Style", 3}});
    EXPECT_TRUE(rig.EndsInError(553, "'BBM RB: BB Mark Location' missed"));
    EXPECT_TRUE(rig.Set("BBM RB: BB Mark Location", 64).EndsInError(553, "has bad value"));
    rig.Chip(4).SetByte(7, 0, 2048 + 63, 0x00);
    // Block 9 carries a mark at spare byte 0. With the place set to 63 it counts as good, and
    // block 7 alone is listed.
    rig.Chip(4).SetByte(9, 0, 2048, 0x00);
    ASSERT_TRUE(rig.Set("BBM RB: BB Mark Location", 63).PowerUp());
    EXPECT_THAT(rig.Events(), testing::Contains("Skt4 bad blocks= < 1> 7,"));
}

}  // namespace
}  // namespace nandgang::test
