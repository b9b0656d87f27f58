// The file-system maps (BBMgr_FSMap, BBMgr_FS and the BBMgr_FSMap2 family) and the Block Map Format
// (BBMgr_Format_Table), which all replace from the bottom of their reserve upward.
#include "ecc/remap_table_ecc.h"
#include "support/SchemeRig.h"
#include "support/expected_pages.h"

namespace nandgang::test {
namespace {

constexpr char kDumpStart[] = "Dump Area Start Block";
constexpr char kAllowed[] = "BB: max allowed";
constexpr Geometry kBlockMapDevice = WithBlocks(kSmallPage16, 2048);

ByteVector WithMap(ByteVector page, u32 offset, ByteVector map, u32 map_bytes) {
    return Overlaid(std::move(page), offset, Padded(std::move(map), map_bytes));
}

SchemeRig& WithReserve(SchemeRig& rig, u32 start, u32 blocks) {
    return rig.Patch(0, 0, 36, Le16({start, blocks}));
}

// Where the target looks for a block, by the map's entries from `offset` on.
u32 Followed(const ByteVector& page, u32 offset, bool swapped, u32 block) {
    for (; LoadLe16(page, offset) != 0xFFFF; offset += 4) {
        const u32 entry = swapped ? LoadBe32(page, offset) : LoadLe32(page, offset);
        if ((entry & 0xFFFF) == block) return entry >> 16;
    }
    return block;
}

TEST(FsMap, TheTargetFindsTheImageThroughTheMap) {
    struct Case {
        u32 id, entries_offset, shift;
    };
    for (const auto& [id, offset, shift] : {Case{scheme::BBMgr_FSMap, 40, 9},
                                            {scheme::BBMgr_FS, 8, 0},
                                            {scheme::BBMgr_FSMap2, 12, 0},
                                            {scheme::BBMgr_FSMap2_DW, 12, 9},
                                            {scheme::BBMgr_FSMap2_DW_Offset, 56, 9},
                                            {scheme::BBMgr_FSMap2_DWSwap, 12, 9}}) {
        SCOPED_TRACE(id);
        SchemeRig rig(id, {{kDumpStart, 10}});
        WithReserve(rig.Pattern(5), 1, 9).Socket(4, {2, 3, 11}).Socket(2, {4, 10, 13, 2008, 2010});
        ASSERT_TRUE(rig.Run());
        for (u32 socket : {4, 2}) {
            for (u32 block = 1; block < 5; ++block) {
                const u32 place =
                    Followed(rig.Page(socket, 0, 0), offset, id == scheme::BBMgr_FSMap2_DWSwap, block + shift);
                EXPECT_THAT(rig.Page(socket, place, 1), SamePage(rig.ImagePage(block, 1)));
            }
        }
        ASSERT_TRUE(rig.ReadBack(2, 5));
        EXPECT_EQ(rig.ReadBackBlock(4), 4);
    }
}

TEST(FsMap, EachFormatHasItsPlaceAndByteOrder) {
    struct Case {
        u32 id;
        Geometry device;
        bool byte_swap;
        u32 offset, map_bytes;
        const char* entries;
    };
    const Case cases[] = {
        {scheme::BBMgr_FS, kLargePage16, false, 8, 2104, "0102 07D9 07D8 07DA"},
        {scheme::BBMgr_FS, kLargePage16, true, 8, 2104, "0201 D907 D807 DA07"},
        {scheme::BBMgr_FS, kDefaultDevice, false, 8, 2104, "0201 D907 D807 DA07"},
        {scheme::BBMgr_FSMap2, kLargePage16, false, 12, 160, "0201 D907"},
        {scheme::BBMgr_FSMap2_DW, kLargePage16, false, 12, 160, "0102 07D9"},
        {scheme::BBMgr_FSMap2_DW, kDefaultDevice, false, 12, 160, "0201 D907"},
        {scheme::BBMgr_FSMap2_DW_Offset, kLargePage16, false, 56, 160, "0102 07D9"},
        {scheme::BBMgr_FSMap2_DWSwap, kLargePage16, false, 12, 160, "07D9 0102"},
        {scheme::BBMgr_FSMap2_DWSwap, kDefaultDevice, false, 12, 160, "07D9 0102"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.id << ": " << test.entries);
        SchemeRig rig(test.id, {{kDumpStart, 100}}, test.device);
        rig.Pattern(1).Patch(0, 0, 2060, Hex("12 34")).ByteSwap(test.byte_swap).Socket(4, {0x102, 2008}).Socket(3);
        ASSERT_TRUE(rig.Run());
        const ByteVector image = rig.ImagePage(0, 0);
        EXPECT_THAT(rig.Page(4, 0, 0), SamePage(WithMap(image, test.offset, Hex(test.entries), test.map_bytes)));
        EXPECT_THAT(rig.Page(3, 0, 0), SamePage(WithMap(image, test.offset, {}, test.map_bytes)));
        EXPECT_THAT(rig.Page(4, 0, 1), SamePage(rig.ImagePage(0, 1)));
    }
}

TEST(FsMap, TheHeadersReserveIsMappedInBothFirstBlocks) {
    SchemeRig rig(scheme::BBMgr_FSMap);
    WithReserve(rig.Pattern(2), 1000, 200).Socket(4, {5, 1000}).Socket(3, BlockRun(2, 118)).Socket(2, {1}).Run();
    for (u32 block : {0, 1}) {
        EXPECT_THAT(rig.Page(4, block, 0),
                    SamePage(WithMap(rig.ImagePage(block, 0), 36, Le16({1000, 200, 5, 1001, 1000, 1002}), 472)));
    }
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(2, 3));
    EXPECT_TRUE(rig.Logged("Both blocks for map table are bad on DUT3"));
}

TEST(FsMap, OnlyAUserBlockNeedsItsReplacementInsideTheReserve) {
    SchemeRig rig(scheme::BBMgr_FSMap);
    WithReserve(rig, 10, 4).Socket(4, {10, 11, 20}).Socket(3, {2, 10, 11}).Run();
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(4));
    EXPECT_THAT(rig.Read(3, 0, 0, 40, 12), SamePage(Le16({2, 12, 10, 13, 11, 14})));
}

TEST(FsMap, ALongMapRunsOnIntoPage1) {
    struct Case {
        u32 id, offset;
    };
    for (const auto& [id, offset] : {Case{scheme::BBMgr_FSMap2, 12}, {scheme::BBMgr_FSMap2_DW_Offset, 56}}) {
        SchemeRig rig(id, {{kDumpStart, 1}, {kAllowed, 140}}, WithBlocks(kSmallPage8, 7168));
        ASSERT_TRUE(rig.Pattern(1).Socket(4, BlockRun(100, 130)).Run());
        ByteVector map;
        for (u32 entry = 0; entry < 130; ++entry) map = Join({map, Le16({100 + entry, 7028 + entry})});
        EXPECT_THAT(rig.Page(4, 0, 0), SamePage(WithMap(rig.ImagePage(0, 0), offset, map, 512 - offset)));
        EXPECT_THAT(rig.Page(4, 0, 1),
                    SamePage(WithMap(ByteVector(528), 0, {map.begin() + 512 - offset, map.end()}, 528)));
    }
}

TEST(FsMap, ADeviceThatOverfillsMapOrReserveFailsAlone) {
    struct Case {
        u32 id;
        Geometry device;
        u32 most;
    };
    for (const auto& [id, device, most] : {Case{scheme::BBMgr_FS, kSmallPage8, 130},
                                           {scheme::BBMgr_FSMap2, kSmallPage8, 80},
                                           {scheme::BBMgr_FSMap2_DW, kSmallPage8, 80},
                                           {scheme::BBMgr_Format_Table, kBlockMapDevice, 70}}) {
        SCOPED_TRACE(id);
        SchemeRig rig(id, {{kDumpStart, 1}, {kAllowed, 600}}, device);
        rig.Socket(4, BlockRun(1, most)).Socket(3, BlockRun(1, most + 1)).Socket(2, BlockRun(1, 600)).PowerUp();
        EXPECT_TRUE(rig.Passed(4));
        EXPECT_THAT(rig.FailedSockets(), ElementsAre(2, 3));
    }
}

TEST(FsMap, TheImageStopsShortOfTheReserve) {
    SchemeRig dump(scheme::BBMgr_FSMap2_DW, {{kDumpStart, 100}});
    ASSERT_TRUE(dump.Pattern(2008).Select({{1908, 1910}}).Run());
    EXPECT_THAT(dump.Layout(4, 2007, 2009), ElementsAre(1908, kErased, kErased));

    SchemeRig in_place(scheme::BBMgr_FSMap2);
    ASSERT_TRUE(in_place.PowerUp());
    in_place.Select({{2007, 2008}}).PowerUp();
    EXPECT_TRUE(in_place.IsSelected(2007));
    EXPECT_FALSE(in_place.IsSelected(2008));
    EXPECT_TRUE(in_place.Pattern(2009).EndsInError(41));
}

TEST(FsMap, RefusesWhatItCannotLayOut) {
    SchemeRig header(scheme::BBMgr_FSMap);
    EXPECT_TRUE(WithReserve(header, 2000, 48).EndsInError(553, "RBA area exceeds device size."));
    EXPECT_TRUE(WithReserve(header, 0, 48).EndsInError(553, "UBA start block is in RBA area."));
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_FS, {}, {2048, 64, 2048, 64, 8, 2048})
                    .EndsInError(553, "UBA start block is in RBA area."));
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_FSMap2_DW).EndsInError(553, "Missing parameter: Dump Area Start Block"));
    for (u32 start : {0, 2008, 2010})
        EXPECT_TRUE(SchemeRig(scheme::BBMgr_FSMap2_DWSwap, {{kDumpStart, start}}).EndsInError(553, kDumpStart));
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_FSMap2, {}, WithBlocks(kSmallPage8, 16384)).EndsInError(553, "two pages"));
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_Format_Table, {}, kSmallPage16).EndsInError(553, "2048 blocks"));
    EXPECT_TRUE(
        SchemeRig(scheme::BBMgr_Format_Table, {}, WithBlocks(kLargePage16, 8192)).EndsInError(553, "2048 blocks"));
}

// The table as the target reads it, each page checked against its spare area.
ByteVector RemapTable(const SchemeRig& rig, u32 socket, u32 pages) {
    ByteVector table;
    for (u32 page = 0; page < pages; ++page) {
        const ByteVector sector = rig.Read(socket, 0, page, 0, 512);
        const EccCode<4> code = Make4BYTEECC(EccSectorOf(sector));
        const EccCode<2> check = Make2BYTEECC(code);
        ByteVector spare =
            Join({Hex("FFFFFFFF"), {code.begin(), code.end()}, Hex("FFFFFFF0"), {check[0], check[1], 0xFF, 0xFC}});
        spare.resize(rig.Spare(socket, 0, page).size(), 0);
        EXPECT_EQ(rig.Spare(socket, 0, page), spare);
        table = Join({table, sector});
    }
    return table;
}

TEST(BlockMapFormat, TheTargetFindsTheImageThroughTheTable) {
    for (const Geometry& device : {kBlockMapDevice, kDefaultDevice}) {
        SchemeRig rig(scheme::BBMgr_Format_Table, {}, device);
        ASSERT_TRUE(rig.Pattern(6).Select({{1, 5}}).Socket(4).Socket(3, {5, 1978}).Run());
        EXPECT_EQ(Slice(RemapTable(rig, 4, 8), 7 * 512 + 370, 142),
                  Join({Le16({1977}), ByteVector(70, 2), Hex("FFFF 41625FD6 825BCE1F"), ByteVector(60, 0)}));

        const ByteVector table = RemapTable(rig, 3, 8);
        for (u32 block = 1; block < 6; ++block) EXPECT_EQ(rig.BlockAt(3, LoadLe16(table, 2 * block)), block);
        EXPECT_EQ(LoadLe16(table, 2 * 5), 1979);
        EXPECT_EQ(Slice(table, 2 * 1978, 3), Hex("00 01 02"));
        EXPECT_THAT(rig.Page(3, 0, 8), SamePage(rig.ImagePage(0, 8)));
    }
}

TEST(BlockMapFormat, ALargeDevicesStatusBytesSpanTwoPages) {
    SchemeRig rig(scheme::BBMgr_Format_Table, {}, WithBlocks(kSmallPage16, 8192));
    ASSERT_TRUE(rig.Pattern(1).Socket(4, {7911, 7912 + 48}).Run());
    const ByteVector table = RemapTable(rig, 4, 32);
    EXPECT_EQ(Slice(table, 30 * 512 + 462, 4), Join({Le16({7912}), Hex("01 02")}));
    EXPECT_EQ(Slice(table, 31 * 512, 232), Join({Hex("00"), ByteVector(231, 2)}));
    // Each entry counts in both halves of the sum, and each status in its three low bytes.
    EXPECT_EQ(LoadLe32(table, 31 * 512 + 232), (7911U * 7912 / 2 + 1) * 0x10001 + (278U * 2 + 1) * 0x10101);
    EXPECT_THAT(Slice(table, 31 * 512 + 240, 272), Each(0));
}

TEST(BlockMapFormat, AReadEndsWithTheUserBlocks) {
    SchemeRig rig(scheme::BBMgr_Format_Table, {}, kBlockMapDevice);
    ASSERT_TRUE(rig.Pattern(1978).Select({{1977, 1977}}).Socket(4, {1977}).Run());
    ASSERT_TRUE(rig.ReadBack(4, 2048));
    EXPECT_EQ(rig.ReadBackBlock(1977), 1977);
    EXPECT_FALSE(rig.Debugged("invalid block"));
}

TEST(BlockMapFormat, AMostlyBadReserveStillServes) {
    SchemeRig rig(scheme::BBMgr_Format_Table, {}, kBlockMapDevice);
    ASSERT_TRUE(rig.Pattern(2048).Select({{1977, 1978}}).Socket(4, BlockRun(1977, 37)).Run());
    EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(0, 2014));
    EXPECT_THAT(rig.Read(4, 0, 7, 372, 72),
                SamePage(Join({ByteVector(36, 0), Hex("01"), ByteVector(33, 2), Hex("FFFF")})));
}

}  // namespace
}  // namespace nandgang::test
