// The plain variants of skipping, and the schemes that put a list or a map into the device's first block.
#include "ecc/crc16.h"
#include "ecc/crc32.h"
#include "support/expected_pages.h"

namespace nandgang::test {
namespace {

constexpr u32 kPageBytes = 2112;

TEST(PlainSkipVariants, LayTheImageOutAsSkipDoes) {
    for (u32 id :
         {scheme::BBMgr_Thales_Nav_Skip, scheme::BBMgr_Skip_DWSwap, scheme::BBMgr_JFFS2_Skip, scheme::BBMgr_Skip_dm64xx,
          scheme::BBMgr_Skip_Atmel_Hamming, scheme::BBMgr_EMP_SDKR2A, scheme::BBMgr_Skip_Atmel_Largepage}) {
        SchemeRig rig(id);
        // The image has four blocks here, so block 5 stays erased on socket 4, where one bad block
        // shifts the data, and takes image block 3 on socket 3, where two do.
        ASSERT_TRUE(rig.Socket(4, {2}).Socket(3, {3, 4}).Run()) << id;
        EXPECT_THAT(rig.Layout(4, 0, 5), ElementsAre(0, 1, kBad, 2, 3, kErased)) << id;
        EXPECT_THAT(rig.Layout(3, 0, 5), ElementsAre(0, 1, 2, kBad, kBad, 3)) << id;
    }
}

TEST(PlainSkipVariants, PrivateAreaBoundsTheImageBlocksButNotTheirPlaces) {
    const std::string size = "Blocks of Private Area";
    SchemeRig rig(scheme::BBMgr_Skip_PrivateArea, {{size, 3}});
    ASSERT_TRUE(rig.Socket(4, {1}).Run());
    // Three image blocks are programmed and the fourth is left out, yet image block 2 still moves
    // to device block 3, behind the area's nominal end.
    EXPECT_THAT(rig.Layout(4, 0, 4), ElementsAre(0, kBad, 1, 2, kErased));

    // The largest size accepted is the device's 2048 blocks less 40.
    EXPECT_TRUE(rig.Set(size, 2008).PowerUp());
    EXPECT_TRUE(rig.Set(size, 2009).EndsInError(553, "is over range!"));
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_Skip_PrivateArea).EndsInError(553, "Missed Special Feature"));
    EXPECT_TRUE(
        SchemeRig(scheme::BBMgr_Skip_PrivateArea, {}, kLargePage16).EndsInError(553, "Only Large page devices"));
}

TEST(ModeTable, FillsTheFirstGoodBlock) {
    // Entries follow the count, low byte first, and the count takes in a leading entry 0, so two
    // bad blocks give 3. Mode2 lists a block times 32 (5 becomes 0xA0), Mode3 times 2 (3000
    // becomes 0x1770), and the other two list it as it is.
    const std::pair<u32, ByteVector> cases[] = {
        // 3000 * 32 is cut to 16 bits.
        {scheme::BBMgr_Mode2, Hex("4E414E44 00 3036344D 00 4D4F444532 FF 03 0000 A000 0077")},
        {scheme::BBMgr_Mode3, Hex("4E414E44 00 3531324D 00 4D4F444533 FF 03 0000 0A00 7017")},
        {scheme::BBMgr_MODE4, Join({Ascii("NAND128MMODE4"), Hex("00 FFFF 03 0000 0500 B80B")})},
        {scheme::BBMgr_MODE5, Join({Ascii("NAND002GMODE5"), Hex("00 FFFF 0300 0000 0500 B80B")})},
    };
    for (const auto& [id, table] : cases) {
        SchemeRig rig(id, {}, kSmallPage8);
        if (id != scheme::BBMgr_MODE5) rig.Select({{0, 3}, {4026, 4026}});
        ASSERT_TRUE(rig.Socket(4, {5, 3000}).Socket(3, {1}).Run()) << id;
        EXPECT_THAT(rig.Page(4, 0, 0), SamePage(PageWith(528, {{0, table}}))) << id;
        // The table is repeated through the block, so its last page equals its first.
        EXPECT_THAT(rig.Page(4, 0, 31), SamePage(rig.Page(4, 0, 0))) << id;
        EXPECT_THAT(rig.Read(3, 0, 0, 16, 1), SamePage(Hex("02"))) << id;
        // The table takes block 0 and block 1 is bad, so the image starts at block 2.
        EXPECT_THAT(rig.Layout(3, 0, 5), ElementsAre(kOther, kBad, 0, 1, 2, 3)) << id;
    }
}

TEST(ModeTable, GivesWayToAnOffset) {
    SchemeRig rig(scheme::BBMgr_MODE4, {{"device blocks offset", 2}});
    ASSERT_TRUE(rig.Pattern(2).Select({{0, 1}, {2006, 2008}}).Socket(4, {1}).Run());
    // With an offset no table is written to block 0. Image block 0 lands on 4: two blocks of
    // offset, one for bad block 1 and one more.
    EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(4, 5));
    EXPECT_TRUE(rig.Set("device blocks offset", 2008).EndsInError(553, "leaves no room"));
}

TEST(SkipBehindABlock, MeetsTheEndOfTheDevice) {
    SchemeRig mode4(scheme::BBMgr_MODE4);
    // Image block 2007 goes behind the table block and the bad blocks: 2007 + 1 + 39 = 2047 is the
    // last block of the device, and a 40th bad block pushes it off the end.
    mode4.Select({{2007, 2008}}).Socket(4, BlockRun(9, 39)).Socket(3, BlockRun(9, 40)).Run();
    EXPECT_TRUE(mode4.Passed(4));
    EXPECT_THAT(mode4.FailedSockets(), ElementsAre(3));

    // The others end the job, but not for a device that has been failed already.
    for (u32 id : {scheme::BBMgr_Mode2, scheme::BBMgr_Mode3, scheme::BBMgr_MODE5, scheme::BBMgr_CABS_EMP}) {
        SchemeRig rig(id);
        // 41 bad blocks exceed the allowance and fail socket 3 beforehand, so the missing room no
        // longer ends the job. With 40 the device is still in the job when 2007 + 1 + 40 = 2048 is
        // reached, and the error stops everything.
        rig.Select({{2007, 2007}}).Socket(4).Socket(3, BlockRun(9, 41)).Run();
        EXPECT_TRUE(rig.Passed(4)) << id;
        EXPECT_TRUE(
            rig.Socket(4)
                .Socket(3, BlockRun(9, 40))
                .EndsInError(40, "Too many bad blocks on Skt3: no good block is left on the device for block 20"))
            << id;
    }
}

TEST(ListPages, FailADeviceWhoseListDoesNotFit) {
    // These are the rooms of whole pages. A Mode table of 254 bad blocks has 255 entries and ends
    // at byte 527, or at 528 for MODE5, whose entries start one byte later. PalmOne fits (512 -
    // 12) / 4 = 125 entries, and TIAC has two pages of 128.
    const std::pair<u32, u32> rooms[] = {
        {scheme::BBMgr_Mode2, 254},        {scheme::BBMgr_Mode3, 254},        {scheme::BBMgr_MODE4, 254},
        {scheme::BBMgr_MODE5, 254},        {scheme::BBMgr_Skip_PalmOne, 125}, {scheme::BBMgr_TIAC_Skip, 256},
        {scheme::BBMgr_SAMSUNG_Skip, 263}, {scheme::BBMgr_Voicemate2, 68},    {scheme::BBMgr_Voicemate2_1_27, 68}};
    for (const auto& [id, room] : rooms) {
        SchemeRig rig(id, {{"BB: max allowed", 300}, {"SAMSUNG: Serial Data", 1}, {"Voicemate2 - language cnt", 4}},
                      kSmallPage8);
        // The allowance of 300 lies above each room, so it is the list and not the number of bad
        // blocks that fails socket 3.
        rig.Set("Check BB Marker In DataFile", 0).Socket(4, BlockRun(1000, room)).Socket(3, BlockRun(1000, room + 1));
        rig.Run({Operation::Program, Operation::Verify});
        EXPECT_EQ(rig.ErrorCode(), 0U) << id;
        EXPECT_EQ(rig.Verdict(3), "fail (read, block 0, page 0)") << id;
        EXPECT_TRUE(rig.Logged("cannot list")) << id;
        EXPECT_FALSE(rig.Logged("bad blocks on Skt4")) << id;
    }
}

TEST(ListPages, FailAtPowerUpADeviceWhoseListWouldReachTheMark) {
    // The mark is spare byte 5 of a page of 512 + 16 bytes; the Mode tables fill every page of their block.
    const std::pair<u32, u32> rooms[] = {{scheme::BBMgr_Mode2, 249},     {scheme::BBMgr_Mode3, 249},
                                         {scheme::BBMgr_MODE4, 249},     {scheme::BBMgr_MODE5, 248},
                                         {scheme::BBMgr_Voicemate2, 65}, {scheme::BBMgr_Voicemate2_1_27, 65}};
    for (const auto& [id, room] : rooms) {
        SchemeRig rig(id, {{"BB: max allowed", 300}, {"Voicemate2 - language cnt", 4}}, kSmallPage8);
        rig.Select({{0, 3}, {3796, 3796}}).Socket(4, BlockRun(1000, room)).Socket(3, BlockRun(1000, room + 1));
        // Socket 2 has no bad blocks and has to pass, which shows that the failure of socket 3
        // stays with its device.
        rig.Socket(2).Run();
        EXPECT_EQ(rig.ErrorCode(), 0U) << id << ": " << rig.ErrorText();
        EXPECT_EQ(rig.Verdict(3), "fail (read, block 0, page 0)") << id;
        const std::string message =
            "cannot list " + std::to_string(room + 1) + " bad blocks on Skt3, only " + std::to_string(room);
        EXPECT_TRUE(rig.Logged(message)) << id;
        EXPECT_TRUE(rig.Passed(4)) << id;
        EXPECT_TRUE(rig.Passed(2)) << id;
    }
}

TEST(ListPages, RefuseBlocksThatLackTheirPage) {
    // The blocks are too short for the table: GSL writes page 16, which a block of 16 pages lacks,
    // and the PENMAN2 map of 2048 two-byte entries needs eight pages of 512 bytes, not four.
    const std::pair<u32, u32> pages[] = {{scheme::BBMgr_GSL_Skip, 16},         {scheme::BBMgr_Skip_PalmOne, 8},
                                         {scheme::BBMgr_PENMAN2, 4},           {scheme::BBMgr_TIAC_Skip, 8},
                                         {scheme::BBMgr_makeBBtable_skip, 16}, {scheme::BBMgr_VoceraSkip_BBTable, 32}};
    for (const auto& [id, pages_per_block] : pages) {
        const Geometry geometry{2048, pages_per_block, 512, 16, 8, 40};
        EXPECT_TRUE(SchemeRig(id, {}, geometry).EndsInError(553, "pages in a block")) << id;
    }
}

TEST(GoodBlockMap, GslLeavesGapsAndEndsWithTheImage) {
    SchemeRig rig(scheme::BBMgr_GSL_Skip, {}, {600, 64, 2048, 64, 8, 20});
    ASSERT_TRUE(rig.Socket(4, {3, 4, 300}).Socket(3).Run());
    EXPECT_THAT(rig.Page(4, 0, 15), SamePage(rig.ImagePage(0, 15)));
    EXPECT_THAT(rig.Read(4, 0, 16, 0, 10), SamePage(Le16({0, 1, 2, 5, 6})));
    // Entry i is the i-th good block. Entry 255 is 257, as 3 and 4 are skipped, and ends at byte
    // 512. The 16 bytes from there stay blank before entry 256.
    EXPECT_THAT(rig.Read(4, 0, 16, 510, 20), SamePage(Join({Le16({257}), ByteVector(16, 0xFF), Le16({258})})));
    // A second gap follows at 1024. Entry (1022 - 16) / 2 = 503 is 506, because block 300 has been
    // passed as well.
    EXPECT_THAT(rig.Read(4, 0, 16, 1022, 20), SamePage(Join({Le16({506}), ByteVector(16, 0xFF), Le16({507})})));
    // Without bad blocks an entry equals its index: (1158 - 2 * 16) / 2 = 563, with blank bytes
    // behind it.
    EXPECT_THAT(rig.Read(3, 0, 16, 1158, 954), SamePage(PageWith(954, {{0, Le16({563})}})));
    EXPECT_THAT(rig.Page(4, 0, 63), SamePage(rig.Page(4, 0, 16)));
}

TEST(GoodBlockMap, EprogListsUpToBlock255) {
    for (const Geometry& geometry : {kDefaultDevice, kLargePage16}) {
        SchemeRig rig(scheme::BBMgr_EPROG_Skip, {}, geometry);
        ASSERT_TRUE(rig.Socket(4, {3, 4, 200}).Socket(3, {254, 255}).Run());
        // Entries are single bytes and start with block 1, since block 0 holds the map itself.
        EXPECT_THAT(rig.Read(4, 0, 0, 0, 4), SamePage(Hex("01 02 05 06")));
        EXPECT_THAT(rig.Read(4, 0, 0, 249, 1863), SamePage(PageWith(1863, {{0, Hex("FD FE FF")}})));
        // Blocks 254 and 255 are bad, so the next good block is 256, of which one byte keeps 00.
        // The list ends there.
        EXPECT_THAT(rig.Read(3, 0, 0, 251, 4), SamePage(Hex("FC FD 00 FF")));
        EXPECT_THAT(rig.Page(3, 0, 1), SamePage(rig.ImagePage(0, 1)));
    }
}

TEST(PenmanMap, DropsBlocksForEachDeviceAlone) {
    SchemeRig rig(scheme::BBMgr_PENMAN2, {}, {300, 32, 512, 16, 8, 30});
    // The image holds data in blocks 0 to 298 and block 299 is blank. On a device of 300 blocks
    // one bad block therefore drops a blank block and costs no data.
    rig.Pattern(299).Select({{49, 50}, {298, 299}});
    ASSERT_TRUE(rig.Socket(4, {50}).Socket(3).Run());
    EXPECT_THAT(rig.Read(4, 0, 0, 98, 4), SamePage(Le16({49, 51})));
    // Entry (512 + 82) / 2 = 297 is 298 with one bad block in front of it, and 299 is the last
    // entry. Socket 3 still has 297 at the same place.
    EXPECT_THAT(rig.Read(4, 0, 1, 82, 446), SamePage(PageWith(446, {{0, Le16({298, 299})}})));
    EXPECT_THAT(rig.Read(3, 0, 1, 82, 8), SamePage(Le16({297, 298, 299, 0xFFFF})));
    EXPECT_THAT(rig.Page(4, 0, 2), SamePage(rig.ImagePage(0, 2)));
    EXPECT_EQ(rig.BlockAt(4, 299), 298);
    ASSERT_TRUE(rig.ReadBack(4, 300, true));
    EXPECT_EQ(rig.ReadBackBlock(298), 298);
    EXPECT_EQ(rig.ReadBackBlock(299), kErased);

    // A dropped block that holds data fails its device before the chip is touched; a blank one does not.
    EXPECT_FALSE(rig.Socket(4, {50, 60}).Socket(3).Run());
    // Two bad blocks drop image blocks 298 and 299, and 298 holds data. The messages count sockets
    // from 0, beginning with socket 4.
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(4));
    EXPECT_EQ(rig.Verdict(4), "fail (read, block 0, page 0)");
    EXPECT_TRUE(rig.Logged("translated error blk = 298, skt = 0 "));
    EXPECT_FALSE(rig.Logged("blk = 299"));
    EXPECT_THAT(rig.WrittenBlocks(4), IsEmpty());
    // Socket 3 has no bad blocks and receives image block 298 although socket 4 has failed.
    EXPECT_EQ(rig.BlockAt(3, 298), 298);

    ASSERT_TRUE(rig.Socket(4).Socket(3).Run());
    EXPECT_EQ(rig.BlockAt(4, 298), 298);

    // Data that the job does not program is not lost.
    ASSERT_TRUE(rig.Select({{49, 50}, {299, 299}}).Socket(4, {50, 60}).Socket(3).Run());
    EXPECT_EQ(rig.Read(4, 0, 1, 82, 4), Le16({299, 0xFFFF}));
    EXPECT_THAT(rig.PlacesOf(4, 298), IsEmpty());
}

TEST(PenmanMap, AllowsTwentyDroppedBlocks) {
    SchemeRig rig(scheme::BBMgr_PENMAN2);
    // The 20 or 21 dropped blocks are blank here, so the limit on their number is what decides.
    // Socket 2 fails for another reason: its block 0, which takes the map, is bad.
    rig.Socket(4, BlockRun(9, 20)).Socket(3, BlockRun(9, 21)).Socket(2, {0}).PowerUp();
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(2, 3));
    EXPECT_TRUE(rig.Logged("translated error blk = 2047, skt = 1 "));
    EXPECT_TRUE(rig.Logged("Blocks for map table are bad on DUT3"));
    // The same 21 bad blocks end the whole job when no other device is left.
    EXPECT_TRUE(rig.EmptySockets().Socket(4, BlockRun(9, 21)).EndsInError(40, "too many bad block"));
}

TEST(BadBlockListPage, PalmOneHasItsCrcBesideTheMark) {
    // On large pages the mark is the first spare byte, so the CRC starts right behind it. On small
    // pages it fills spare bytes 0 to 3 and stays clear of the mark.
    const std::pair<Geometry, u32> cases[] = {{kDefaultDevice, 2049}, {kSmallPage8, 512}, {kSmallPage16, 512}};
    for (const auto& [geometry, crc_offset] : cases) {
        SchemeRig rig(scheme::BBMgr_Skip_PalmOne, {}, geometry);
        ASSERT_TRUE(rig.Socket(4, {7, 300}).Socket(3).Run());
        const ByteVector table = Hex("CEFAADBA 02000000 07000000 2C010000 AFDEFECA");
        // The CRC runs over the main area with its unused remainder, not just over the table.
        const u32 crc = calc_crc(PageWith(geometry.main_bytes, {{0, table}}));
        EXPECT_THAT(rig.Page(4, 0, 15),
                    SamePage(PageWith(geometry.PageBytes(), {{0, table}, {crc_offset, Le32({crc})}})));
        EXPECT_THAT(rig.Read(3, 0, 15, 0, 13), SamePage(Hex("CEFAADBA 00000000 AFDEFECA FF")));
    }
}

TEST(BadBlockListPage, PalmOneAllowsTwoEarlyBadBlocks) {
    SchemeRig rig(scheme::BBMgr_Skip_PalmOne);
    // Block 3 still counts as early and block 4 does not, so both devices have three bad blocks
    // but just socket 3 exceeds two early ones.
    rig.Socket(4, {1, 2, 4}).Socket(3, {1, 2, 3}).PowerUp();
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));
    EXPECT_TRUE(rig.Logged("Too many early bad blocks on Skt1"));
}

TEST(BadBlockListPage, TiacListsWhatTheImageCanReachInTheHostsOrder) {
    for (bool swap : {false, true}) {
        const auto slots = swap ? Be32 : Le32;
        SchemeRig rig(scheme::BBMgr_TIAC_Skip, {{"BB: max allowed", 200}}, kSmallPage8);
        ASSERT_TRUE(rig.ByteSwap(swap).Socket(4, BlockRun(2, 130)).Socket(3, {1, 7, 8}).Run());
        // A page holds 512 / 4 = 128 entries, so the run from 2 to 131 puts 129 last on page 9 and
        // goes on with 130 on page 10. The spare area between them stays blank.
        EXPECT_THAT(rig.Read(4, 0, 9, 504, 24), SamePage(PageWith(24, {{0, slots({128, 129})}})));
        EXPECT_THAT(rig.Page(4, 0, 10), SamePage(PageWith(528, {{0, slots({130, 131})}})));
        // Four blocks with their spare areas are taken for five.
        EXPECT_THAT(rig.Page(3, 0, 9), SamePage(PageWith(528, {{0, slots({1, 7})}})));
    }
}

TEST(BadBlockListPage, XblksKeepsFortyEntries) {
    for (const Geometry& geometry : {kSmallPage8, kSmallPage16}) {
        SchemeRig rig(scheme::BBMgr_makeBBtable_skip, {}, geometry);
        ASSERT_TRUE(rig.Socket(4, {7, 300}).Socket(3, BlockRun(100, 45)).Run());
        // The 88 bytes are an eight-byte head and 40 slots of two bytes. Unused slots are zero,
        // and the CRC, which follows at 88, includes them.
        const ByteVector table = Overlaid(ByteVector(88), {{0, Ascii("XBLKS")}, {6, Le16({2, 7, 300})}});
        const u16 crc = MTH_crc16_blk_update(table, 0xFFFF, MTH_crc_opt_type::Reflected);
        EXPECT_THAT(rig.Page(4, 0, 31), SamePage(PageWith(528, {{0, table}, {88, Le16({crc})}})));
        // The count is the true 45 although 40 entries are kept. The last is 100 + 39 = 139 at
        // bytes 86 and 87, and the CRC comes next.
        EXPECT_THAT(rig.Read(3, 0, 31, 6, 4), SamePage(Le16({45, 100})));
        EXPECT_THAT(rig.Read(3, 0, 31, 86, 2), SamePage(Le16({139})));
        EXPECT_THAT(rig.Read(3, 0, 31, 90, 2), SamePage(Hex("FF FF")));
    }
}

TEST(BadBlockListPage, VoceraKeepsSixteenEntriesAndItsOwnAllowance) {
    const std::string allowance = "Max Bad Block Allowed in Handle Blocks";
    SchemeRig rig(scheme::BBMgr_VoceraSkip_BBTable);
    rig.Socket(4, {7, 300}).Socket(3, BlockRun(9, 17)).Run();
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));
    EXPECT_TRUE(rig.Logged("Found too many bad blocks, on skt 3, max allowed is 16 "));
    // Sixteen entries of two bytes, high byte first, replace the last 32 main bytes of the image's
    // page. The rest of that page stays as the image has it.
    EXPECT_THAT(rig.Page(4, 0, 63),
                SamePage(Overlaid(rig.ImagePage(0, 63), {{2016, PageWith(32, {{0, Be16({7, 300})}})}})));

    rig.Set(allowance, 17).Pattern(2048).Select({{0, 0}, {2030, 2031}});
    ASSERT_TRUE(rig.Socket(4).Socket(3, BlockRun(9, 17)).Run());
    // Raising the allowance to 17 lets the device pass but adds no slot: the 16th entry, 9 + 15 =
    // 24, ends the main area, and the spare bytes behind it are blank.
    EXPECT_THAT(rig.Read(3, 0, 63, 2046, 4), SamePage(Be16({24, 0xFFFF})));
    // Image block 2030 moves by 17 bad blocks to 2047, the end of the device. Nothing is written
    // for the selected block 2031.
    EXPECT_THAT(rig.WrittenBlocks(3), ElementsAre(0, 2047));
    EXPECT_TRUE(rig.Set(allowance, 2048).EndsInError(553, "leaves no room"));
}

TEST(BadBlockListPage, CountIsPatchedInAndTheListFollows) {
    SchemeRig rig(scheme::BBMgr_Skip_BBList);
    ASSERT_TRUE(rig.Socket(4, {7, 300}).Socket(3).Run());
    // Byte 41 of the image's first page receives the count, even when it is 0, while the list page
    // is left erased for a device without bad blocks.
    EXPECT_THAT(rig.Page(4, 0, 0), SamePage(Overlaid(rig.ImagePage(0, 0), {{41, {2}}})));
    EXPECT_THAT(rig.Page(4, 0, 1), SamePage(PageWith(kPageBytes, {{0, Be16({7, 300})}})));
    EXPECT_THAT(rig.Read(3, 0, 0, 41, 1), SamePage(Hex("00")));
    EXPECT_TRUE(rig.IsPageErased(3, 0, 1));

    // The list has one page of 512 bytes with two bytes per entry, so an allowance above 256 is
    // refused before anything is counted.
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_Skip_BBList, {{"BB: max allowed", 256}}, kSmallPage8).PowerUp());
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_Skip_BBList, {{"BB: max allowed", 257}}, kSmallPage8)
                    .EndsInError(553, "locations needed!!"));
}

TEST(BadBlockListPage, FollowsAnImageThatAReadHasChanged) {
    SchemeRig rig(scheme::BBMgr_Skip_BBList, {}, WithBlocks(kSmallPage8, 256));
    ASSERT_TRUE(rig.Run());
    // The byte is changed in the chip and reaches the image through the read. Patching the count
    // into a copy of the page from the first run would bring the old byte back.
    rig.Chip(4).SetByte(0, 0, 0, 0x42);
    ASSERT_TRUE(rig.Run({Operation::Read}));
    ASSERT_TRUE(rig.Socket(4).Run());
    EXPECT_THAT(rig.Read(4, 0, 0, 0, 1), SamePage(Hex("42")));
}

}  // namespace
}  // namespace nandgang::test
