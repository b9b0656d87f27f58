// The skip schemes with tables in blocks of their own, or with records in the image that name physical blocks.
#include "ecc/hamming_3b256.h"
#include "ecc/mx31_ecc.h"
#include "sim/NandChip.h"
#include "support/Contents.h"
#include "support/expected_pages.h"

namespace nandgang::test {
namespace {

// A whole page of the default device, 2048 main bytes and 64 spare bytes, so spare byte n lies at
// index 2048 + n.
constexpr u32 kPageBytes = 2112;

// Builds the 16 spare bytes that the table pages of a 512-byte-page device must carry. Each
// 256-byte half of the page has a three-byte code: the first code fills spare bytes 0-2, while the
// second is split over bytes 3, 6 and 7 around byte4 and an 0xFF. The caller picks byte4 because
// the two table formats that use this layout differ there, 0xFF in one and 0x00 in the other.
ByteVector MtdSpare(const ByteVector& page, u8 byte4) {
    const auto first = Calculate_ecc_for_256B(EccBlockAt<256>(page));
    const auto second = Calculate_ecc_for_256B(EccBlockAt<256>(page, 256));
    return PageWith(16, {{0, AsVector(first)}, {3, {second[0], byte4, 0xFF, second[1], second[2]}}});
}

// Puts zeros into chosen spare bytes of block 9, page 0, and checks through the logged list
// whether power-up counts the block as bad. The false cases matter as much as the true ones: a
// scheme that looked at the usual spare byte 0 as well would report block 9 for the marks {0} and
// {0, 6}.
TEST(SpecialMarks, AreLookedForWhereTheTargetHasThem) {
    struct Case {
        u32 id;
        std::vector<u32> marked_spare_bytes;
        bool is_bad;
    };
    const Case cases[] = {{scheme::BBMgr_Skip_DWSwap, {6}, true},      {scheme::BBMgr_Skip_DWSwap, {0}, false},
                          {scheme::BBMgr_SkipBBTable, {6, 7}, true},   {scheme::BBMgr_SkipBBTable, {0, 6}, false},
                          {scheme::BBMgr_Skip_DPS, {0, 53}, true},     {scheme::BBMgr_Skip_DPS, {0}, false},
                          {scheme::BBMgr_EMP_SDKR2A, {1}, true},       {scheme::BBMgr_EMP_SDKR2A, {5}, true},
                          {scheme::BBMgr_EMP_SDKR2A, {2, 3, 4}, false}};
    for (const Case& test : cases) {
        // The boot size goes to all the cases so that one constructor call serves them, although
        // the setting belongs to the boot table scheme.
        SchemeRig rig(test.id, {{"BootCode SizeBlock", 4}});
        ByteVector page(kPageBytes, 0xFF);
        for (u32 byte : test.marked_spare_bytes) page[2048 + byte] = 0;
        rig.Socket(4).Chip(4).SetPage(9, 0, page);
        ASSERT_TRUE(rig.PowerUp());
        // The logged list starts with the count of bad blocks, so this text matches when block 9
        // is the first and sole entry.
        EXPECT_EQ(rig.Logged("< 1> 9,"), test.is_bad) << test.id;
    }
}

// The table has one little-endian 16-bit entry per boot block, and with 258 boot blocks it needs a
// second page, as 512 / 2 = 256 entries fill the first. Bad block 1 moves image block 257 to
// device block 258, and bad block 500 moves the table itself to 501. Image blocks 258 and 259 are
// selected but lie behind the boot blocks, and they are not written.
TEST(BootTable, MapsTheBootBlocksOverTwoPages) {
    SchemeRig rig(scheme::BBMgr_SkipBBTable, {{"BootCode SizeBlock", 258}}, kSmallPage8);
    ASSERT_TRUE(rig.Pattern(501).Select({{0, 1}, {257, 259}}).Socket(4, {1, 500}).Socket(3).Run());
    EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(0, 2, 258, 501));
    EXPECT_THAT(rig.Read(4, 501, 0, 0, 6), SamePage(Le16({0, 2, 3})));
    // Page 1 starts with entry 256, which is 256 + 1 = 257 because of bad block 1. Entry 257 is
    // the last, and 0xFFFF follows it.
    EXPECT_THAT(rig.Read(4, 501, 1, 0, 6), SamePage(Le16({257, 258, 0xFFFF})));
    // The bytes 00 01 01 01 have the parities of a single 01 at index 0.
    EXPECT_THAT(rig.Page(3, 500, 1), SamePage(PageWith(528, {{0, Le16({256, 257})}, {512, Hex("55 55 57 00 00 03")}})));
    // The table replaces just the first two pages of its block. From page 2 on the block holds
    // image block 500, though that block is not in the selection.
    EXPECT_THAT(rig.Page(4, 501, 2), SamePage(rig.ImagePage(500, 2)));
}

// The table is looked for from block 500 on, so 498 boot blocks leave a reserve of 500 - 498 = 2.
// One bad block passes and two fail, even though blocks 900 and 901 lie far behind the boot
// blocks.
TEST(BootTable, NeedsAReserveLargerThanTheBadBlocks) {
    SchemeRig rig(scheme::BBMgr_SkipBBTable, {{"BootCode SizeBlock", 498}});
    rig.Socket(4, {900}).Socket(3, {900, 901}).PowerUp();
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));
    // DUT numbers run against socket numbers: socket 4 is DUT1, socket 3 is DUT2, and so on down
    // to socket 1, which is DUT4.
    EXPECT_TRUE(rig.Logged("need:2 blocks on DUT2"));
    EXPECT_TRUE(rig.Set("BootCode SizeBlock", 501).EndsInError(553, "should smaller than 500"));
}

// The first two good blocks from 56 on stand for image blocks 56 and 57. The first gets the
// generated table in place of image block 56, and the second gets image block 57. On socket 3, bad
// block 3 pushes image block 55 from device block 55 to 56, which is taken, so it goes behind the
// pair into 58.
TEST(LinuxTable, TakesTwoBlocksFrom56On) {
    SchemeRig rig(scheme::BBMgr_Skip_LinuxFS, {}, kSmallPage8);
    ASSERT_TRUE(rig.Pattern(60).Select({{54, 59}}).Socket(4, {56, 200}).Socket(3, {3}).Run());
    EXPECT_THAT(rig.Layout(4, 55, 60), ElementsAre(55, kBad, kOther, 57, 58, 59));
    EXPECT_THAT(rig.Layout(3, 55, 60), ElementsAre(54, kOther, 57, 55, 58, 59));

    const ByteVector zeros(512);
    // The entry of block b is four bytes at offset 12 + 4 * b, counted over the pages. Byte 0
    // flags a bad block, byte 2 the first table block and byte 3 the second. So block 56 has its
    // flag at 236, block 57 at 240 + 2 = 242 and block 58 at 244 + 3 = 247. Bad block 200 is at
    // 812, which is offset 300 of page 1.
    const ByteVector pages[] = {
        Overlaid(zeros, {{0, Ascii("IBT0")}, {8, {1}}, {236, Hex("FF000000 0000FF00 000000FF")}}),
        Overlaid(zeros, {{300, {0xFF}}}), zeros};
    for (u32 page : {0, 1, 2})
        EXPECT_THAT(rig.Page(4, 57, page), SamePage(Join({pages[page], MtdSpare(pages[page], 0xFF)})));
}

// The 32 pages of a block hold 32 * 512 = 16384 table bytes. The entry of block 4092 starts at 12
// + 4 * 4092 = 16380 and just fits, while that of block 4093 would start at 16384. That is why
// socket 1 passes with bad block 4092 and socket 2 fails with 4093.
TEST(LinuxTable, SkipsBothCopiesAtTheLimitAndFailsWhatItCannotDescribe) {
    SchemeRig rig(scheme::BBMgr_Skip_LinuxFS, {}, kSmallPage8);
    rig.Pattern(4026).Select({{56, 58}, {4025, 4025}});
    // Socket 4 is at the limit of plain skipping: 70 bad blocks from 100 on move image block 4025
    // to 4095, the last block. Socket 3 has blocks 56 to 58 bad, which the scheme does not accept
    // for its table area.
    rig.Socket(4, BlockRun(100, 70)).Socket(3, {56, 57, 58}).Socket(2, {4093}).Socket(1, {4092}).Run();
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(2, 3));
    EXPECT_TRUE(rig.Logged("Area for Map Table is bad, too many bad blocks on DUT2"));
    EXPECT_THAT(rig.Layout(4, 57, 58), ElementsAre(57, 58));
    EXPECT_EQ(rig.BlockAt(4, 4095), 4025);
    // Offset 508 of page 31 is 31 * 512 + 508 = 16380, the entry of bad block 4092 and the last
    // one in the block.
    EXPECT_THAT(rig.Read(1, 56, 31, 508, 4), SamePage(Hex("FF 00 00 00")));
}

// The two top blocks, 4094 and 4095, each get a full table when they are good; a bad one is left
// out. Data has places for image blocks 0 to 3999: bad block 2 moves 3999 to device block 4000,
// and the selected image block 4000 is not written.
TEST(BlockManageTable, GoesIntoEachGoodTopBlock) {
    SchemeRig rig(scheme::BBMgr_BlkManageTable, {}, kSmallPage8);
    ASSERT_TRUE(rig.Pattern(4096).Select({{3999, 4000}}).Socket(4, {2, 4095}).Socket(3).Run());
    EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(0, 4000, 4094));
    EXPECT_EQ(rig.BlockAt(4, 4000), 3999);
    // After a 12-byte header the table has one big-endian 16-bit entry per image block. The
    // entries 0, 1 and 3 belong to image blocks 0, 1 and 2, the last having moved past bad block
    // 2.
    EXPECT_THAT(rig.Read(4, 4094, 0, 0, 18), SamePage(Join({Ascii("odd-i P10"), Hex("00"), Be16({4001, 0, 1, 3})})));
    // Page 1 starts at table byte 512, which is entry (512 - 12) / 2 = 250. Socket 3 has no bad
    // blocks, so the entry equals its own index.
    EXPECT_THAT(rig.Read(3, 4095, 1, 0, 2), SamePage(Be16({250})));
    // The last entry, 3999, is at byte 12 + 2 * 3999 = 8010, offset 330 of page 15. The remaining
    // 182 bytes are compared too, to show that nothing follows it.
    EXPECT_THAT(rig.Read(3, 4095, 15, 330, 182), SamePage(PageWith(182, {{0, Be16({3999})}})));
    EXPECT_THAT(rig.Spare(4, 4094, 7), SamePage(MtdSpare(rig.Page(4, 4094, 7), 0x00)));
    EXPECT_THAT(rig.Page(3, 4094, 15), SamePage(rig.Page(3, 4095, 15)));
    // The table ends with page 15, and the pages behind it come from the image block of the same
    // number.
    EXPECT_THAT(rig.Page(4, 4094, 16), SamePage(rig.ImagePage(4094, 16)));
}

// Image block 3999 must stay below the top blocks. With 94 bad blocks it lands in 4093, the last
// place left, and with 95 it would land in 4094, so socket 3 fails. Socket 2 fails because both
// top blocks are bad. The limit is raised to 100 so that these counts reach the scheme's own
// check.
TEST(BlockManageTable, NeedsATopBlockAndRoomBelow) {
    SchemeRig rig(scheme::BBMgr_BlkManageTable, {{"BB: max allowed", 100}}, kSmallPage8);
    rig.Socket(4, BlockRun(9, 94)).Socket(3, BlockRun(9, 95)).Socket(2, {4094, 4095}).PowerUp();
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(2, 3));
    EXPECT_TRUE(rig.Logged("translated error blk = 3999, skt = 1 "));
}

// Follows the table in block 2047 page by page: zeros in page 3, the bad block list in page 4, the
// serial number at byte 150 of page 5, and the plain image from page 6 on. Socket 2 shows that a
// bad block 2046 fails a device before anything is written, although 2047 is good.
TEST(TopTable, HoldsMarksListAndSerialNumber) {
    SchemeRig rig(scheme::BBMgr_SAMSUNG_Skip, {{"SAMSUNG: Serial Data", 0x12345678}});
    rig.Pattern(2048).Select({{2007, 2009}}).Socket(4, {10, 300}).Socket(3).Socket(2, {2046}).Run();
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(2));
    EXPECT_THAT(rig.WrittenBlocks(2), IsEmpty());
    // Two bad blocks move image block 2007 to 2009. The selected image blocks 2008 and 2009 are
    // beyond the last one that has a place.
    EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(2009, 2047));
    EXPECT_THAT(rig.Page(4, 2047, 3), Each(0));
    // The list is a marker byte, a one-byte count and ascending big-endian block numbers: 0x000A
    // is block 10 and 0x012C is block 300.
    EXPECT_THAT(rig.Page(4, 2047, 4), SamePage(PageWith(kPageBytes, {{0, Hex("BD 02 000A 012C")}})));
    EXPECT_THAT(rig.Page(3, 2047, 4), SamePage(PageWith(kPageBytes, {{0, Hex("BD 00")}})));
    EXPECT_THAT(rig.Page(3, 2047, 5), SamePage(Overlaid(rig.ImagePage(2047, 5), {{150, Hex("12 34 56 78")}})));
    EXPECT_THAT(rig.Page(3, 2047, 6), SamePage(rig.ImagePage(2047, 6)));

    // The verify after a read takes the serial number that the device has, not the job's.
    EXPECT_TRUE(rig.Set("SAMSUNG: Serial Data", 1).ReadBack(3, 2048, true));
}

// A used chip is erased and programmed like a fresh one, and erasing or blank-checking it alone passes.
TEST(TopTable, OfAnEarlierJobIsErasedAndWrittenAgain) {
    for (const Geometry& geometry : {kDefaultDevice, kLargePage16}) {
        SchemeRig rig(scheme::BBMgr_SAMSUNG_Skip, {{"SAMSUNG: Serial Data", 0x12345678}}, geometry);
        rig.Pattern(2048).Select({{0, 1}, {2007, 2009}}).Socket(4, {10, 300}).Socket(3);
        ASSERT_TRUE(rig.Run());
        // The contents are copied out here because the next run works on the same chips. The
        // comparison then covers the whole chip and not just the table block.
        const Contents fresh[] = {ContentsOf(rig.Chip(4)), ContentsOf(rig.Chip(3))};

        ASSERT_TRUE(rig.Run());
        EXPECT_EQ(ContentsOf(rig.Chip(4)), fresh[0]);
        EXPECT_EQ(ContentsOf(rig.Chip(3)), fresh[1]);

        ASSERT_TRUE(rig.Run({Operation::Erase}));
        // The zeros in the first pages of block 2047 could pass for a bad block mark. An empty
        // list of written blocks proves that the erase took the block for the scheme's own, while
        // block 300 is still reported as bad.
        EXPECT_THAT(rig.WrittenBlocks(3), IsEmpty());
        EXPECT_EQ(rig.BlockAt(4, 300), kBad);
        ASSERT_TRUE(rig.Run({Operation::BlankCheck}));
    }
}

// The target would take a table written over the factory's mark for its own. Erasing and reading such a chip pass.
TEST(TopTable, ThatTheFactoryMarkedFailsItsSocketBeforeAnythingIsWritten) {
    SchemeRig rig(scheme::BBMgr_SAMSUNG_Skip, {{"SAMSUNG: Serial Data", 1}});
    rig.Pattern(2048).Select({{2007, 2009}}).Socket(4).Socket(3, {2047});
    EXPECT_TRUE(rig.PowerUp());
    EXPECT_TRUE(rig.Run({Operation::Erase}));
    EXPECT_EQ(rig.BlockAt(3, 2047), kBad);
    EXPECT_TRUE(rig.Run({Operation::Erase, Operation::BlankCheck}));
    EXPECT_TRUE(rig.ReadBack(3, 2048));
    // Has to stand before the loop, which provokes this very message. Up to here erasing,
    // blank-checking and reading have run with the marked block in place.
    EXPECT_FALSE(rig.Logged("The table block is bad"));

    // Verify alone is tried as well, because the check must not depend on a program step in the
    // same job.
    for (const std::vector<Operation>& operations :
         {std::vector<Operation>{Operation::Program, Operation::Verify}, std::vector<Operation>{Operation::Verify}}) {
        rig.Run(operations);
        EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));
        EXPECT_TRUE(rig.Logged("The table block is bad on Skt3"));
        EXPECT_THAT(rig.WrittenBlocks(3), IsEmpty());
        EXPECT_EQ(rig.BlockAt(3, 2047), kBad);
    }
    EXPECT_THAT(rig.Page(4, 2047, 4), SamePage(PageWith(kPageBytes, {{0, Hex("BD 00")}})));
}

// Marked pages 0-3 are the scheme's own only with a whole list in page 4 below them. Another device fails when it is
// to be programmed, and its block is never erased.
TEST(TopTable, IsTheSchemesOwnOnlyWithAWellFormedList) {
    const ByteVector zeros(kPageBytes, 0);
    const ByteVector erased(kPageBytes, kErasedByte);
    const ByteVector empty_list = PageWith(kPageBytes, {{0, Hex("BD 00")}});
    // One state of block 2047 as a chip may arrive with it. Pages 0 and 1 are zeros in all cases,
    // so the outcome hangs on pages 2 to 4.
    struct Case {
        ByteVector list_page;
        ByteVector marks_2_and_3;
        bool own;
    };
    // The refused lists break one rule each: a count of 2 with a single entry, descending entries
    // (300 before 10), an entry 0x07FF that names the table block 2047 itself, a stray byte in the
    // spare area at 2100, a wrong marker byte, and no list at all.
    const Case cases[] = {
        {PageWith(kPageBytes, {{0, Hex("BD 02 000A 012C")}}), zeros, true},
        {empty_list, zeros, true},
        {PageWith(kPageBytes, {{0, Hex("BD 02 000A")}}), zeros, false},
        {PageWith(kPageBytes, {{0, Hex("BD 02 012C 000A")}}), zeros, false},
        {PageWith(kPageBytes, {{0, Hex("BD 01 07FF")}}), zeros, false},
        {PageWith(kPageBytes, {{0, Hex("BD 00")}, {2100, {0x7F}}}), zeros, false},
        {PageWith(kPageBytes, {{0, Hex("BC 00")}}), zeros, false},
        {PageWith(kPageBytes, {}), zeros, false},
        // A list that was written over the factory's mark, which left pages 2 and 3 as they were.
        {empty_list, erased, false},
        {empty_list, Overlaid(zeros, {{5, {0xFF}}}), false},
    };
    for (const Case& each : cases) {
        // Shows the first eight bytes of the list page. The cases whose list starts with BD 00
        // print alike, so a failure among them needs a look at the other fields.
        SCOPED_TRACE(testing::PrintToString(ByteVector(each.list_page.begin(), each.list_page.begin() + 8)));
        SchemeRig rig(scheme::BBMgr_SAMSUNG_Skip, {{"SAMSUNG: Serial Data", 1}});
        // The block as a job left it, which the chip does not take for the factory's.
        rig.Socket(4).Socket(3);
        for (u32 page : {0, 1}) rig.Chip(3).SetPage(2047, page, zeros);
        for (u32 page : {2, 3}) rig.Chip(3).SetPage(2047, page, each.marks_2_and_3);
        rig.Chip(3).SetPage(2047, 4, each.list_page);

        rig.Run({Operation::Erase, Operation::Program});
        EXPECT_EQ(rig.Passed(3), each.own);
        // An accepted block has been erased and written anew, so its old pages are gone. A refused
        // one must still hold what the test put there.
        if (each.own) continue;
        EXPECT_THAT(rig.Page(3, 2047, 0), Each(0));
        EXPECT_THAT(rig.Page(3, 2047, 3), SamePage(each.marks_2_and_3));
        EXPECT_THAT(rig.Page(3, 2047, 4), SamePage(each.list_page));
    }
}

// The image starts in the fourth good block: block 3 on socket 4, and block 4 on socket 3, where
// block 2 is bad. Socket 2 fails because its bad block 1 is one that the scheme needs good.
TEST(EmpFileSystem, CabsStartsAtTheFourthGoodBlockAndChecksTheImagesCodes) {
    // A cleared bit 0 of a sector's first byte has the code AA AA AA.
    const std::pair<Geometry, u32> last_sectors[] = {{kDefaultDevice, 3}, {kSmallPage8, 0}};
    // The code of sector s is at spare byte 11 + 3 * s. The pairs cover the last sector of a
    // 2048-byte page, with its code at 2048 + 11 + 9 = 2068, and the single sector of a small
    // page, with its code at 512 + 11 = 523.
    for (const auto& [geometry, sector] : last_sectors) {
        const ByteVector uncoded = PageWith(geometry.PageBytes(), {{512 * sector, {0xFE}}});
        const ByteVector coded = Overlaid(uncoded, {{geometry.main_bytes + 11 + 3 * sector, Hex("AA AA AA")}});
        SchemeRig rig(scheme::BBMgr_CABS_EMP, {}, geometry);
        rig.Image(coded).Socket(4).Socket(3, {2}).Socket(2, {1}).Run();
        EXPECT_THAT(rig.Page(4, 3, 0), SamePage(coded));
        EXPECT_THAT(rig.Page(3, 4, 0), SamePage(coded));
        EXPECT_THAT(rig.FailedSockets(), ElementsAre(2));
        EXPECT_TRUE(rig.Logged("\tIFBS block of DUT3\tis bad"));
        // The second page has the same data without its code, so the job ends and names page 1.
        EXPECT_TRUE(rig.Image(Join({coded, uncoded})).EndsInError(553, "on blk:0, page:1"));
    }
}

// Of the default device.
constexpr u32 kBlockAddress = 0x20000;

// Turns block numbers into big-endian byte addresses. A block has 64 pages of 2048 main bytes, so
// block 2 gives 0x40000.
ByteVector Addresses(std::initializer_list<u32> blocks) {
    ByteVector bytes;
    for (u32 block : blocks) bytes = Join({bytes, Be32({block * kBlockAddress})});
    return bytes;
}

// Lays out the page that the scheme generates: a name, the zone addresses from byte 10, the group
// addresses from 128 and the bad blocks from 256. The first two 128-byte parts each end with a
// code, at 124 and 252. The codes are calculated on the page before they are put in, so the code
// bytes themselves count with their filler value.
ByteVector ManagementPage(const ByteVector& zones, const ByteVector& groups, const ByteVector& bad_blocks) {
    const ByteVector page =
        PageWith(kPageBytes, {{0, Ascii("Voicemate2")}, {10, zones}, {128, groups}, {256, bad_blocks}});
    return Overlaid(page, {{124, AsVector(tools_calculate_ecc(EccBlockAt<128>(page)))},
                           {252, AsVector(tools_calculate_ecc(EccBlockAt<128>(page, 128)))}});
}

ByteVector CodeOf(const ByteVector& address) {
    return AsVector(tools_calculate_ecc(EccBlockAt<4>(address)));
}

// The zone addresses come in pairs of first block and end, the end being one past the last block.
// Bad block 1 moves the first start from 1 to 2. Regions of two blocks move as a whole: bad block
// 66 sends the pair 65 and 66 to 67 and 68.
TEST(Voicemate, ManagementPageNamesTheZones) {
    SchemeRig rig(scheme::BBMgr_Voicemate2);
    ASSERT_TRUE(rig.Socket(4, {1, 66, 83, 193, 527, 593}).Socket(3).Run());
    const ByteVector page = ManagementPage(
        Addresses({2,  65, 67, 69, 69, 71, 71,  73,  73,  75,  75,  77,   77,
                   79, 79, 81, 84, 87, 87, 193, 194, 449, 449, 513, 1718, 2048}),
        Addresses({524, 528, 592, 592, 594, 922, 922, 924, 990, 990, 991, 1320, 1320, 1322, 1388, 1388, 1389, 1718}),
        Addresses({1, 66, 83, 193, 527, 593}));
    EXPECT_THAT(rig.Page(4, 0, 0), SamePage(page));
    // The second copy of the page belongs to image block 65, which has moved to 67 with its pair.
    EXPECT_THAT(rig.Page(4, 67, 0), SamePage(page));
    EXPECT_THAT(rig.Read(3, 65, 0, 10, 16), SamePage(Addresses({1, 65, 65, 67})));
}

// A group spans 398 blocks, for example 456 to 854, and four of them start at 2048 - 4 * 398 = 456
// so that the last ends with the device.
TEST(Voicemate, LanguageGroupsEndWithTheDevice) {
    const std::string languages = "Voicemate2 - language cnt";
    SchemeRig rig(scheme::BBMgr_Voicemate2_1_27, {{languages, 4}});
    // Small addresses in the first word of a four-block region come out relative to the region's
    // third block. Image block 80 lands in 81, so 5 becomes block 83 plus 5. Image block 84 starts
    // a region that bad block 86 pushes to 87, so 6 becomes block 89 plus 6.
    rig.Patch(80, 0, 0, Be32({5})).Patch(84, 0, 0, Be32({6})).Select({{0, 0}, {80, 85}});
    ASSERT_TRUE(rig.Socket(4, {65, 86}).Run());
    const ByteVector zones = Addresses({1,  65, 66, 67, 69, 69, 71, 71, 73,  73,  75,  75,  77, 77,
                                        79, 79, 81, 81, 85, 87, 91, 91, 129, 129, 385, 385, 449});
    const ByteVector groups = Addresses({456,  458,  524,  524,  525,  854,  854,  856,  922,  922,  923,  1252,
                                         1252, 1254, 1320, 1320, 1321, 1650, 1650, 1652, 1718, 1718, 1719, 2048});
    EXPECT_THAT(rig.Page(4, 66, 0), SamePage(ManagementPage(zones, groups, Addresses({65, 86}))));
    EXPECT_THAT(rig.Read(4, 81, 0, 0, 4), SamePage(Be32({83 * kBlockAddress + 5})));
    EXPECT_THAT(rig.Read(4, 87, 0, 0, 4), SamePage(Be32({89 * kBlockAddress + 6})));

    // The zones between 65 and 129 have 64 blocks in all. With 41 bad ones, 23 are left and the
    // regions still fit; with 42, socket 3 fails at power-up.
    rig.Set("BB: max allowed", 50).Socket(4, BlockRun(65, 41)).Socket(3, BlockRun(65, 42)).PowerUp();
    EXPECT_TRUE(rig.Logged("push a region out of its zone on Skt3"));
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));
    EXPECT_TRUE(rig.Set(languages, 3).EndsInError(553, "Parameter out of range"));
    // Five groups need 449 + 5 * 398 = 2439 blocks, more than the 2048 of this device.
    EXPECT_TRUE(rig.Set(languages, 5).EndsInError(553, "at least 2439 blocks"));
}

// Bad block 595 moves block 600 to 601, so the first address must follow and keep its offset of 7.
// The address in block 530, below the bad block, and the erased entry 0xFFFFFFFF must stay as they
// are.
TEST(Voicemate, AddressesMoveWithTheirBlocks) {
    const ByteVector addresses = Be32({600 * kBlockAddress + 7, 0xFFFFFFFF, 530 * kBlockAddress});
    // Deliberately not the real codes of the addresses. This shows that a code is recalculated
    // just where its address has moved and is otherwise copied from the image.
    const ByteVector codes = Hex("11111111 22222222 33333333");
    const ByteVector moved = Be32({601 * kBlockAddress + 7});
    // The code of an address is at the same page and offset of a later block, two blocks on in the
    // first two pairs and one block on in the third.
    for (const auto& [table, codes_block] : {std::pair(524U, 526U), {923U, 925U}, {1388U, 1389U}}) {
        SchemeRig rig(scheme::BBMgr_Voicemate2);
        rig.Patch(table, 3, 8, addresses).Patch(codes_block, 3, 8, codes).Select({{table, codes_block}});
        ASSERT_TRUE(rig.Socket(4, {595}).Socket(3).Run());
        EXPECT_THAT(rig.Read(4, table, 3, 8, 12), SamePage(Overlaid(addresses, {{0, moved}})));
        EXPECT_THAT(rig.Read(4, codes_block, 3, 8, 12), SamePage(Overlaid(codes, {{0, CodeOf(moved)}})));
        EXPECT_THAT(rig.Read(3, table, 3, 8, 12), SamePage(addresses));
        EXPECT_THAT(rig.Read(3, codes_block, 3, 8, 12), SamePage(codes));
        // Block 2048 is the first one past the end of the device. It is put into the last page, so
        // the check must cover the whole table block.
        EXPECT_TRUE(rig.Patch(table, 63, 0, Addresses({2048})).EndsInError(552, "names block 2048"));
    }
}

// Programs a chip, reads it back into an image, programs a second chip with the same bad blocks
// from that image, and compares the two. This works only if the read undoes the address changes;
// otherwise the copy would move the addresses a second time.
TEST(Voicemate, ReadGivesBackTheImagesTablesForACopyToEqualItsMaster) {
    const Geometry geometry{2048, 4, 512, 16, 8, 40};
    // Works like Addresses, but for blocks of 4 * 512 = 2048 bytes, and adds 16 so that a lost
    // offset would show.
    const auto addresses = [](std::initializer_list<u32> blocks) {
        ByteVector bytes;
        for (u32 block : blocks) bytes = Join({bytes, Be32({block * 4 * 512 + 16})});
        return bytes;
    };
    const auto codes = [&](std::initializer_list<u32> blocks) {
        ByteVector bytes;
        for (u32 block : blocks) bytes = Join({bytes, CodeOf(addresses({block}))});
        return bytes;
    };
    // A language group's table, and that of the first quad region, which points into the region's third block.
    const std::pair<u32, ByteVector> tables[] = {{456, addresses({470, 480, 500})},
                                                 {458, codes({470, 480, 500})},
                                                 {80, addresses({82, 82})},
                                                 {81, codes({82, 82})}};
    const std::vector<sim::BlockRange> selection{{0, 0}, {65, 65}, {80, 81}, {456, 459}};
    // Block 66 moves image block 80 to 81 and image block 82 to 83. Block 465 moves the group's
    // blocks 470, 480 and 500 by one but leaves its table in 456.
    const std::vector<u32> bad_blocks{1, 66, 465};

    SchemeRig rig(scheme::BBMgr_Voicemate2_1_27, {{"Voicemate2 - language cnt", 4}}, geometry);
    for (const auto& [block, table] : tables) rig.Patch(block, 1, 0, table);
    ASSERT_TRUE(rig.Select(selection).Socket(4, bad_blocks).Run());
    EXPECT_EQ(rig.Read(4, 456, 1, 0, 12), addresses({471, 481, 501}));
    EXPECT_EQ(rig.Read(4, 81, 1, 0, 8), addresses({83, 83}));
    // The first chip's pages have to be saved now, because socket 4 gets a new chip further down.
    std::vector<std::tuple<u32, u32, ByteVector>> master;
    for (u32 block : rig.WrittenBlocks(4)) {
        for (u32 page = 0; page < geometry.pages_per_block; ++page)
            master.emplace_back(block, page, rig.Page(4, block, page));
    }

    // A read with no image of its own, as the verify after it must compare with what it has read. A range ends
    // between the group's table and its codes.
    ASSERT_TRUE(rig.Image({}).SelectAll().RangeBlocks(229).ReadBack(4, geometry.blocks, true));
    // With ranges of 229 blocks, the second one ends at block 457, after the table in 456 and
    // before its codes in 458. Both must still come back as they were in the image.
    for (const auto& [block, table] : tables) {
        const ByteVector page = rig.ReadBackPage(block, 1);
        EXPECT_EQ(ByteVector(page.begin(), page.begin() + table.size()), table) << block;
    }
    ByteVector copy;
    for (u32 block = 0; block < geometry.blocks; ++block) {
        for (u32 page = 0; page < geometry.pages_per_block; ++page) {
            const ByteVector bytes = rig.ReadBackPage(block, page);
            copy.insert(copy.end(), bytes.begin(), bytes.end());
        }
    }

    ASSERT_TRUE(rig.Image(copy).Select(selection).Socket(4, bad_blocks).Run());
    for (const auto& [block, page, bytes] : master)
        EXPECT_THAT(rig.Page(4, block, page), SamePage(bytes)) << block << ", " << page;
}

// Noise in a table: most of its addresses move and get new codes, but some already name a block that the device
// has in place, and keep the image's codes. The read gives those back as they are, so that a verify passes.
TEST(Voicemate, ReadOfATableOfNoiseVerifies) {
    struct Case {
        u32 scheme;
        std::vector<Setting> settings;
        u32 image_blocks;
        std::vector<sim::BlockRange> selection;
        u32 table;  // the block, page and offset of an address that the device has in place
        u32 page;
        u32 offset;
    };
    const Case cases[] = {{51, {}, 82, {{0, 2}, {65, 83}, {524, 525}}, 79, 10, 1816},
                          {65, {{"Voicemate2 - language cnt", 4}}, 88, {{0, 2}, {65, 89}, {456, 457}}, 84, 0, 616}};
    for (const Case& test : cases) {
        SchemeRig rig(test.scheme, test.settings);
        ASSERT_TRUE(rig.Pattern(test.image_blocks).Select(test.selection).Socket(4, {1, 66}).Run()) << test.scheme;
        // Has to be taken before the image is dropped for the read below.
        const ByteVector image = rig.ImagePage(test.table, test.page);
        const ByteVector address(image.begin() + test.offset, image.begin() + test.offset + 4);

        EXPECT_TRUE(rig.Image({}).ReadBack(4, test.image_blocks + 2, true)) << test.scheme;
        const ByteVector read = rig.ReadBackPage(test.table, test.page);
        EXPECT_EQ(ByteVector(read.begin() + test.offset, read.begin() + test.offset + 4), address) << test.scheme;
    }
}

// Two blocks are selected in each case, the one with data and its successor, which may lose its
// place to the bad block but is blank. Bad block 5 moves image block 63 to 64, the last of its
// zone, so image block 64 has no place left, and the job passes all the same.
TEST(Voicemate, ABlockWithoutAPlaceMustBeBlank) {
    struct Case {
        u32 block;
        u32 bad_block;
        u32 place;
    };
    // Shifts by two come from regions that move in pairs: bad block 66 sends image block 66 to 68,
    // and bad block 525 sends 528 to 530. The others move by one.
    const Case cases[] = {{63, 5, 64},     {66, 66, 68},    {447, 193, 448}, {511, 460, 512},
                          {522, 513, 523}, {528, 525, 530}, {920, 592, 921}, {2046, 1718, 2047}};
    for (const Case& test : cases) {
        SchemeRig rig(scheme::BBMgr_Voicemate2);
        rig.Patch(test.block, 1, 0, {0x5A}).Select({{test.block, test.block + 1}});
        ASSERT_TRUE(rig.Socket(4, {test.bad_block}).Run()) << test.block;
        EXPECT_THAT(rig.Read(4, test.place, 1, 0, 1), SamePage(Hex("5A"))) << test.block;
    }
    // The last block of a zone, now with data in it and itself bad. It has nowhere to go, so
    // socket 4 fails while socket 3, without bad blocks, takes the same image.
    for (u32 last : {64, 192, 448, 512, 523, 591, 921, 2047}) {
        SchemeRig rig(scheme::BBMgr_Voicemate2);
        rig.Patch(last, 1, 0, {0x5A}).Select({{last, last}}).Socket(4, {last}).Socket(3).Run();
        EXPECT_THAT(rig.FailedSockets(), ElementsAre(4)) << last;
        EXPECT_TRUE(rig.Passed(3)) << last;
    }
    // Block 82 is refused with data even where the test has marked no bad block.
    EXPECT_FALSE(SchemeRig(scheme::BBMgr_Voicemate2).Patch(82, 1, 0, {0x5A}).Select({{82, 82}}).Run());
}

// Treats the page as four sectors of 512 data and 16 spare bytes, starting at 0, 528, 1056 and
// 1584, and not as 2048 + 64. Each sector gets a code of its data at byte 518 and, on request, a
// code of its first three spare bytes at 521. The first code lies outside those three bytes, so
// the second is not affected by it.
ByteVector WithSectorCodes(ByteVector page, bool spare_codes) {
    for (u32 start = 0; start < kPageBytes; start += 528) {
        page = Overlaid(page, {{start + 518, AsVector(make_ecc_512byte(EccBlockAt<512>(page, start)))}});
        if (!spare_codes) continue;
        page = Overlaid(page, {{start + 521, AsVector(make_ecc_3byte(EccBlockAt<3>(page, start + 512)))}});
    }
    return page;
}

TEST(ConfigurationRecord, Mx31NamesEachDevicesBlocksInAllFourTopBlocks) {
    // In each pair of words the second is a block number. The pair that starts with 255 is left
    // alone, as its 5000 passes on a device of 2048 blocks, while 2048 in another pair ends the
    // job below.
    ByteVector record = Overlaid(ByteVector(848), {{0, Hex("B1 B1 0D 40")},
                                                   {100, Le32({0, 10})},
                                                   {148, Le32({255, 5000})},
                                                   {548, Le32({1, 2004})},
                                                   {836, Le32({2, 2047})}});
    SchemeRig rig(scheme::BBMgr_Skip_MX31);
    EXPECT_TRUE(rig.EndsInError(40,
                                "Image block 2044 (the device's blocks less 4) lacks the configuration record's "
                                "signature 0x400DB1B1 in its first 4 bytes"));
    rig.Patch(2044, 0, 0, record).Patch(2044, 2, 9, {1}).Patch(2044, 3, 9, {2}).Patch(2045, 8, 0, {3});
    ASSERT_TRUE(rig.Patch(2003, 0, 0, {4}).Patch(2004, 0, 0, {5}).Socket(4, {3, 2047}).Socket(3).Run());

    // Image block 2003 has moved to 2004 past bad block 3, and image block 2004 is not written.
    // The record goes into the four highest good blocks, 2043 to 2046, since 2047 is bad.
    EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(0, 1, 2, 4, 2004, 2043, 2044, 2045, 2046));
    // Word 52 is 2004 plus the one bad block below it, and word 68 counts both bad blocks. Blocks
    // 10 and 2004 move up by one, but 2047 moves down to 2046, the highest good block.
    const ByteVector patched =
        Overlaid(rig.ImagePage(2044, 0),
                 {{52, Le32({2005})}, {68, Le32({2})}, {104, Le32({11})}, {552, Le32({2005})}, {840, Le32({2046})}});
    EXPECT_THAT(rig.Page(4, 2046, 0), SamePage(WithSectorCodes(patched, true)));
    EXPECT_THAT(rig.Page(4, 2043, 2), SamePage(WithSectorCodes(rig.ImagePage(2044, 2), true)));
    EXPECT_THAT(rig.Page(4, 2044, 3), SamePage(rig.ImagePage(2044, 3)));
    // Page 3 came from image block 2044, but page 8 comes from 2045, so the four top blocks share
    // the early pages and differ in later ones.
    EXPECT_THAT(rig.Page(4, 2044, 8), SamePage(rig.ImagePage(2045, 8)));
    EXPECT_THAT(rig.Read(3, 2047, 0, 52, 4), SamePage(Le32({2004})));
    EXPECT_TRUE(rig.Patch(2044, 0, 104, Le32({2048})).EndsInError(552, "names block 2048"));
}

// Bad blocks 50 and 101 move image block 2003 to 2005, and image blocks 2004 to 2007 go into the
// four highest good blocks. The entries at 104, 152 and 200 ascend; the 60 at 248 breaks the
// order.
TEST(ConfigurationRecord, DpsMovesTheAscendingEntriesUpAndTheLastDown) {
    SchemeRig rig(scheme::BBMgr_Skip_DPS);
    rig.Pattern(2048).Select({{2003, 2008}}).Patch(2007, 0, 52, Le32({100}));
    for (const auto& [offset, block] : {std::pair(104U, 10U), {152U, 50U}, {200U, 200U}, {248U, 60U}, {840U, 2047U}}) {
        rig.Patch(2007, 0, offset, Le32({block}));
    }
    ASSERT_TRUE(rig.Socket(4, {50, 101, 2047}).Socket(3).Run());

    EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(2005, 2043, 2044, 2045, 2046));
    // 100 becomes 102, as 101 is bad too, 50 becomes 51 and 200 becomes 202. The 10 has no bad
    // block below it. The 60 would be 61 if it were translated but stays as it is, and 2047 goes
    // down to 2046.
    const ByteVector patched =
        Overlaid(rig.ImagePage(2007, 0),
                 {{52, Le32({102})}, {68, Le32({3})}, {152, Le32({51})}, {200, Le32({202})}, {840, Le32({2046})}});
    EXPECT_THAT(rig.Page(4, 2046, 0), SamePage(WithSectorCodes(patched, false)));
    EXPECT_THAT(rig.Page(3, 2047, 0),
                SamePage(WithSectorCodes(Overlaid(rig.ImagePage(2007, 0), {{68, Le32({0})}}), false)));
    EXPECT_THAT(rig.Page(4, 2043, 1), SamePage(rig.ImagePage(2004, 1)));
}

// Each pair is a scheme and a device that its table format cannot serve, and the job must end
// before any work on the chips. With 500 blocks, for example, there is no block 500 for the boot
// table.
TEST(TableBlocks, RefuseDevicesThatTheirFormatsDoNotSuit) {
    const std::pair<u32, Geometry> cases[] = {{scheme::BBMgr_SkipBBTable, WithBlocks(kDefaultDevice, 500)},
                                              {scheme::BBMgr_BlkManageTable, kDefaultDevice},
                                              {scheme::BBMgr_BlkManageTable, WithBlocks(kSmallPage8, 8192)},
                                              {scheme::BBMgr_BlkManageTable, WithBlocks(kDefaultDevice, 4096)},
                                              {scheme::BBMgr_Voicemate2, WithBlocks(kDefaultDevice, 2036)},
                                              {scheme::BBMgr_Skip_DPS, kSmallPage8},
                                              {scheme::BBMgr_Skip_DPS, kLargePage16},
                                              {scheme::BBMgr_Skip_MX31, {1024, 64, 4096, 128, 8, 20}},
                                              {scheme::BBMgr_Skip_MX31, kSmallPage8}};
    for (const auto& [id, geometry] : cases) {
        EXPECT_TRUE(SchemeRig(id, {{"BootCode SizeBlock", 4}}, geometry).EndsInError(553, "scheme needs")) << id;
    }
}

}  // namespace
}  // namespace nandgang::test
