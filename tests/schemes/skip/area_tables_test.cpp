// The bytes of the bad-block lists, relocation tables and OKNFS blocks that the area and zone schemes write.
#include "ecc/gf_rs10_ecc.h"
#include "ecc/hamming_3b256.h"
#include "ecc/hamming_6b512w.h"
#include "support/expected_pages.h"

namespace nandgang::test {
namespace {

// Each listed block takes two bytes behind a four-byte head, so 62 slots reach from byte 4 to byte
// 128, where the AA mark stands. Block 8194 is itself bad on socket 4, so the list moves on to
// block 8195 there, while socket 3 keeps it at 8194.
TEST(FramedList, Has62SlotsOrMoreAndNoCodeAtBlock8194) {
    SchemeRig rig(scheme::BBMgr_Skip_BBM, {}, WithBlocks(kSmallPage8, 8448));
    rig.Pattern(8195).Select({{8194, 8194}}).Socket(4, {8194, 8300}).Socket(3, BlockRun(8200, 63));
    ASSERT_TRUE(rig.Run());
    EXPECT_THAT(rig.Page(4, 8195, 0),
                SamePage(PageWith(528, {{0, Hex("CD 00 02 00 02 20 6C 20")}, {128, Hex("AA 00")}})));
    EXPECT_THAT(rig.Page(4, 8195, 1), SamePage(rig.ImagePage(8194, 1)));
    // With 63 bad blocks the list pushes its mark along: entry 61 is 8200 + 61 = 8261 at byte 4 +
    // 2 * 61 = 126, entry 62 follows at 128, and the mark lands at 130.
    EXPECT_THAT(rig.Read(3, 8194, 0, 126, 8), SamePage(Le16({8261, 8262, 0xAA, 0xFFFF})));
}

TEST(FramedList, Has63SlotsAndACodeAtBlock8184WhateverIsSelected) {
    for (const Geometry& geometry : {kSmallPage8, kSmallPage16, kDefaultDevice}) {
        SchemeRig rig(scheme::BBMgr_Skip_BBM1, {}, WithBlocks(geometry, 8192));
        ASSERT_TRUE(rig.SelectErase({{0, 9}}).Socket(4).Socket(3, {3, 8184}).Run());
        // The job selects blocks 0 to 9 for erasing, so 8184 can be in the selection only because
        // the scheme adds the block of its list.
        EXPECT_TRUE(rig.IsSelectedForErase(8184));
        const std::tuple<u32, u32, const char*> tables[] = {{4, 8184, "CD 00 00 00"},
                                                            {3, 8185, "CD 00 02 00 03 00 F8 1F"}};
        for (const auto& [socket, block, head] : tables) {
            ByteVector page = PageWith(geometry.PageBytes(), {{0, Hex(head)}, {130, Hex("AA 00")}});
            // The code covers the first 256 bytes, so it is computed after the head and the mark
            // are in place. It goes 13 bytes into the spare area.
            std::ranges::copy(fnCalECCFor256Byte(EccBlockAt<256>(page)), &page[geometry.main_bytes + 13]);
            EXPECT_THAT(rig.Page(socket, block, 0), SamePage(page));
        }
    }
}

ByteVector RelocationPage(const ByteVector& table) {
    // The 18 bytes from 2094 to the end of the page are zero, and the code starts at 2088, 40
    // bytes into the spare area.
    ByteVector page = PageWith(2112, {{0, table}, {2094, ByteVector(18, 0x00)}});
    std::ranges::copy(EccCalculator(EccSectorOf(page)), &page[2088]);
    return page;
}

TEST(SkipWithRelocationTable, PairsEachBadBlockWithOneFromTheTopButSkipsAllTheSame) {
    for (const Geometry& geometry : {kDefaultDevice, kLargePage16}) {
        SchemeRig rig(scheme::BBMgr_MB3000_MP_BT, {}, geometry);
        ASSERT_TRUE(rig.Pattern(6).Select({{5, 5}}).Socket(4, {5, 6, 2047}).Socket(3, {2047}).Run());
        // Pairs of a bad block and its replacement follow the signature and the count.
        // Replacements are taken downwards from the top and pass over bad blocks: 2047 is bad
        // here, so 5 gets 2046, 6 gets 2045 and 2047 gets 2044.
        EXPECT_THAT(rig.Page(4, 0, 63), SamePage(RelocationPage(Le16({0x524E, 3, 5, 2046, 6, 2045, 2047, 2044}))));
        EXPECT_THAT(rig.Page(3, 0, 63), SamePage(RelocationPage(Le16({0x524E, 1, 2047, 2046}))));
        EXPECT_THAT(rig.Page(4, 0, 62), SamePage(rig.ImagePage(0, 62)));
        // The pairs do not steer the data: image block 5 lands on 7, the next good block behind 5
        // and 6, and not on 2046.
        EXPECT_THAT(rig.PlacesOf(4, 5), ElementsAre(7));

        ASSERT_TRUE(rig.Socket(4).Run());
        EXPECT_THAT(rig.Page(4, 0, 63), SamePage(RelocationPage(Hex("4E 52 00 00"))));
    }
}

TEST(SkipWithRelocationTable, HoldsAtMost127Pairs) {
    SchemeRig rig(scheme::BBMgr_MB3000_MP_BT, {{"BB: max allowed", 130}});
    EXPECT_TRUE(rig.Socket(4, BlockRun(9, 128)).EndsInError(553, "Too many bad block !!!"));
    // 131 bad blocks also exceed the allowance of 130, so socket 3 fails alone and the job goes
    // on, whereas 128 are allowed but do not fit the table and end the job.
    EXPECT_FALSE(rig.Socket(4, BlockRun(9, 127)).Socket(3, BlockRun(9, 131)).Run());
    EXPECT_TRUE(rig.Passed(4));
    // Pair 126 is the last that fits into 512 bytes: it starts at 4 + 4 * 126 = 508 and pairs 9 +
    // 126 = 135 with 2047 - 126 = 1921.
    EXPECT_THAT(rig.Read(4, 0, 63, 508, 6), SamePage(Le16({135, 1921, 0xFFFF})));
}

// Each driver spans 1024 device blocks but takes 992 image blocks: 991 of data and one for the
// table in its last block. The other 32 are its spares, so image block 992 belongs to device block
// 1024.
constexpr Geometry kTwoDrivers{2048, 32, 512, 16, 8, 64};

ByteVector DriverTable(const ByteVector& count_and_blocks) {
    // The signature stands at both ends of the 512 main bytes, and the code at 520 also covers the
    // first eight spare bytes.
    ByteVector page = PageWith(528, {{0, Ascii("OKNFS010")}, {8, count_and_blocks}, {504, Ascii("OKNFS010")}});
    std::ranges::copy(GfRs10Ecc(EccBlockAt<520>(page)), &page[520]);
    return page;
}

TEST(OknfsDrivers, ListTheirOwnBadBlocksInTheirLastBlock) {
    SchemeRig rig(scheme::BBMgr_Fuj_Skip, {}, kTwoDrivers);
    // Image blocks 991 and 1983 are the places of the two tables, so selecting them gets device
    // blocks 1023 and 2047 written.
    ASSERT_TRUE(rig.Pattern(2048).Select({{991, 991}, {1983, 1983}}).Socket(4).Socket(3, {5, 1022, 1024}).Run());
    EXPECT_THAT(rig.Page(4, 1023, 0), SamePage(DriverTable(Be32({0}))));
    EXPECT_THAT(rig.Page(3, 1023, 0), SamePage(DriverTable(Be32({2, 5, 1022}))));
    EXPECT_THAT(rig.Page(3, 2047, 0), SamePage(DriverTable(Be32({1, 1024}))));
    EXPECT_TRUE(rig.IsPageErased(3, 2047, 1));
}

TEST(OknfsDrivers, FailADeviceWithABadTableBlockOrNoSparesLeft) {
    SchemeRig rig(scheme::BBMgr_Fuj_Skip, {}, WithBlocks(kTwoDrivers, 4096));
    rig.Pattern(4096).Select({{1982, 1982}, {1984, 1984}});
    // Socket 4 uses up the 32 spares of the second driver and passes, and socket 3 needs one more.
    // Socket 2 has lost the first driver's table block, and a bad block 2048, behind both drivers,
    // fails socket 1 as well.
    rig.Socket(4, BlockRun(1030, 32)).Socket(3, BlockRun(1030, 33)).Socket(2, {1023}).Socket(1, {2048});
    EXPECT_FALSE(rig.Run());
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(1, 2, 3));
    EXPECT_TRUE(rig.Debugged("Too many bad blocks on Skt3, need:33 blocks\n"));
    EXPECT_TRUE(rig.Debugged("A BMT is bad on socket 3 , device fails.\n"));
    EXPECT_TRUE(rig.Debugged("A block was found outside of either driver on skt 4\n"));
    // Image block 1982 moves by the first driver's 32 spares and by 32 bad blocks to 2046, the
    // last block before the table. Image block 1984 is reported as outside and not written, which
    // does not fail the device.
    EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(2046));
}

// Either driver takes 32 bad blocks, whatever the other has and in whichever order they are found.
TEST(OknfsDrivers, EachTakeAsManyBadBlocksAsTheyHaveSpares) {
    struct Case {
        u32 in_first;
        u32 in_second;
    };
    for (const auto [in_first, in_second] : {Case{32, 1}, Case{1, 32}, Case{32, 31}, Case{31, 31}, Case{32, 32}}) {
        SCOPED_TRACE(std::to_string(in_first) + " + " + std::to_string(in_second));
        std::vector<u32> bad_blocks = BlockRun(1, in_first);
        for (u32 block : BlockRun(1024, in_second)) bad_blocks.push_back(block);
        SchemeRig rig(scheme::BBMgr_Fuj_Skip, {}, kTwoDrivers);
        ASSERT_TRUE(rig.Pattern(2048).Select({{990, 991}, {1982, 1983}}).Socket(4, bad_blocks).Socket(3).Run());
        EXPECT_THAT(rig.Read(4, 1023, 0, 8, 4), ElementsAreArray(Be32({in_first})));
        EXPECT_THAT(rig.Read(4, 2047, 0, 8, 4), ElementsAreArray(Be32({in_second})));
        // With 32 bad blocks this is 1022, the last block before the first table.
        EXPECT_THAT(rig.PlacesOf(4, 990), ElementsAre(990 + in_first));
        // The second driver starts 32 blocks later on the device than in the image, hence 1982 +
        // 32 = 2014 before its own bad blocks are added. Those of the first driver must not shift
        // it.
        EXPECT_THAT(rig.PlacesOf(4, 1982), ElementsAre(2014 + in_second));
    }
}

TEST(OknfsDrivers, FailADeviceWithMoreBadBlocksInADriverThanItsSparesAlone) {
    SchemeRig rig(scheme::BBMgr_Fuj_Skip, {}, kTwoDrivers);
    // The 33 bad blocks lie in the first driver; the 32 unused spares of the second do not help
    // it.
    rig.Pattern(2048).Select({{990, 991}, {1982, 1983}}).Socket(4, BlockRun(1, 33)).Socket(3, {5, 1024});
    EXPECT_FALSE(rig.Run());
    EXPECT_EQ(rig.Verdict(4), "fail (read, block 0, page 0)");
    EXPECT_TRUE(rig.Logged("Skt4: Too many bad blocks in blocks 0-1022, which have 32 spares"));
    EXPECT_TRUE(rig.Passed(3));
    EXPECT_THAT(rig.WrittenBlocks(4), IsEmpty());
}

// Reads the system block as the target does, checking each unit's code.
ByteVector ReadSystemBlock(const SchemeRig& rig, u32 socket) {
    ByteVector block;
    for (u32 page = 0; page < 8; ++page) {
        std::array<ByteVector, 4> units;
        for (u32 index = 0; index < 4; ++index) {
            // A page is four units of 528 bytes, each with 520 bytes of data and eight of code.
            // The bytes of every four-byte group are stored in reverse, and the code is checked
            // against the restored order.
            ByteVector& unit = units[index] = rig.Read(socket, 0, page, index * 528, 520);
            ReverseGroups(unit, 4);
            EXPECT_THAT(rig.Read(socket, 0, page, index * 528 + 520, 8),
                        ElementsAreArray(GfRs10Ecc(EccBlockAt<520>(unit))));
        }
        // Byte 464 of the last unit is page byte 3 * 528 + 464 = 2048, the place of the bad-block
        // mark. The first two pages keep those four bytes at 512 of their first unit, so they are
        // put back before the units are cut to 512 bytes.
        if (page < 2) std::copy_n(&units[0][512], 4, &units[3][464]);
        for (const ByteVector& unit : units) block.insert(block.end(), unit.begin(), unit.begin() + 512);
    }
    return block;
}

ByteVector SystemBlock(const ByteVector& boot, const ByteVector& data1, const ByteVector& data2) {
    // Starts and lengths count sixteenths of a block: 0x10 + 0x17F0 = 0x1800 is block 384, where
    // the next partition begins. Each of the three tables fills 0x800 bytes between two marks.
    const ByteVector signature = Join({Ascii("OKNFS_SYS_FAT_100S"), Hex("00")});
    const ByteVector table = Ascii("OKNFS1S0");
    // clang-format off
    return PageWith(0x4000, {
        {0x0000, signature}, {0x0200, Le32({3, 13, 11})}, {0x0210, Le32({0x10001, 0x10, 0x17F0})},
        {0x02B4, Le32({0x10001, 0x1800, 0x2800})}, {0x0358, Le32({0x10001, 0x4000, 0x4000})},
        {0x0A00, Join({table, boot})}, {0x11F8, table}, {0x1200, Join({table, data1})}, {0x19F8, table},
        {0x1A00, Join({table, data2})}, {0x21F8, table}, {0x3E00, signature}});
    // clang-format on
}

std::vector<Setting> Partitions(u32 max_bad_blocks) {
    return {{"Pantech_Skip: Boot and DMSS Size (in blocks)", 2},
            {"Pantech_Skip: Data 1 Size (in blocks)", 100},
            {"Pantech_Skip: Data 2 Size (in blocks)", 1},
            {"BB: max allowed", max_bad_blocks}};
}

TEST(OknfsSystemBlock, ListsTheBadBlocksThatEachPartitionSkips) {
    SchemeRig rig(scheme::BBMgr_PantechH9_Skip, Partitions(40));
    ASSERT_TRUE(rig.Select({{1, 1}}).Socket(4, {1, 9, 384, 400, 500, 1024, 2000, 2040}).Socket(3).Run());
    // Entries are block numbers times 16, so 384 becomes 6144. Bad blocks 9 and 500 are left out,
    // since the two boot blocks and the 100 blocks of data 1 end before them.
    EXPECT_EQ(ReadSystemBlock(rig, 4), SystemBlock(Le32({1, 16}), Le32({2, 6144, 6400}), Le32({2, 16384, 32000})));
    EXPECT_EQ(ReadSystemBlock(rig, 3), SystemBlock(Le32({0}), Le32({0}), Le32({0})));
    EXPECT_THAT(rig.Read(4, 0, 0, 0, 8), SamePage(Ascii("FNKOYS_S")));
    EXPECT_THAT(rig.Page(4, 0, 8), SamePage(rig.ImagePage(0, 8)));
}

TEST(OknfsSystemBlock, KeepsALongTableOffTheMarkAndFailsOneThatDoesNotFit) {
    SchemeRig rig(scheme::BBMgr_PantechH9_Skip, Partitions(600));
    // A table has room for (0x11F8 - 0xA0C) / 4 = 507 entries, so 380 fit and 508 do not.
    EXPECT_FALSE(rig.Socket(4, BlockRun(1, 380)).Socket(3, BlockRun(1024, 508)).Run());
    EXPECT_TRUE(rig.Passed(4));
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));
    EXPECT_THAT(rig.Read(4, 0, 1, 2048, 4), SamePage(Hex("FF FF FF FF")));
    // Entry 369, for block 370, would fall on the mark of page 1, so it is found at byte 512, in
    // reversed byte order.
    EXPECT_THAT(rig.Read(4, 0, 1, 512, 4), SamePage(Be32({370 * 16})));
}

}  // namespace
}  // namespace nandgang::test
