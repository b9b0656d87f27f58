// The RBA family and first-generation GBBM.
#include "ecc/hamming_6b512w.h"
#include "support/expected_pages.h"
#include "support/gbbm2.h"

namespace nandgang::test {
namespace {

using gbbm2::Code;

constexpr char kRbaStart[] = "RBA area: Start block";
constexpr char kRbaSize[] = "RBA area: Number of blocks";
constexpr char kUbaStart[] = "UBA area: Start block";
constexpr char kMarkCheck[] = "Check BB Marker In DataFile";

constexpr Geometry kSmall8 = WithBlocks(kSmallPage8, 2048);

std::vector<Setting> Areas(u32 rba_start = 2000, u32 rba_size = 48, u32 uba_start = 0) {
    return {{kRbaStart, rba_start}, {kRbaSize, rba_size}, {kUbaStart, uba_start}};
}

// For BBMgr_SAM_GBBM_DWSwap on 8-bit small pages, whose map has a code byte on the bad-block mark.
std::vector<Setting> WithoutMarkCheck(std::vector<Setting> settings) {
    settings.emplace_back(kMarkCheck, 0U);
    return settings;
}

ByteVector BlankPage(const Geometry& geometry) {
    return Padded({}, geometry.main_bytes + geometry.spare_bytes);
}

// What a target does: it takes the pairs that follow a map's header, and reads the device's first blocks through them.
std::vector<int> ReadThroughMaps(const SchemeRig& rig, u32 socket, const std::vector<ByteVector>& maps, ByteOrder order,
                                 u32 blocks) {
    const auto load = order == ByteOrder::Little ? LoadLe16 : LoadBe16;
    std::vector<u32> places = BlockRun(0, blocks);
    for (const ByteVector& map : maps) {
        for (std::size_t at = 4; load(map, at) != 0xFFFF; at += 4) {
            if (load(map, at) < blocks) places[load(map, at)] = load(map, at + 2);
        }
    }
    std::vector<int> found;
    for (u32 place : places) found.push_back(rig.BlockAt(socket, place));
    return found;
}

void ExpectOnlySocket4Fails(SchemeRig& rig, std::string_view message) {
    EXPECT_FALSE(rig.PowerUp());
    EXPECT_EQ(rig.ErrorCode(), 0U) << rig.ErrorText();
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(4));
    EXPECT_TRUE(rig.Logged(message)) << message;
}

TEST(RbaMap, EachFormOnEachPageSizeLeadsATargetToTheImage) {
    const struct {
        u32 id;
        const char* map;  // before any reversal
        u32 code_before_end;
        bool complemented;
        u32 copies = 1;
        ByteOrder order = ByteOrder::Little;
        std::ptrdiff_t group = 1;
    } cases[] = {
        {scheme::BBMgr_RBA, "FD FE 00 02 00 03 07 D4 07 D3 07 D5", 3, false, 2, ByteOrder::Big},
        {scheme::BBMgr_SAM_GBBM, "FE FD 01 00 03 00 D4 07 D3 07 D5 07", 10, true},
        {scheme::BBMgr_SAM_GBBM_DWSwap, "FE FD 01 00 03 00 D4 07 D3 07 D5 07", 10, true, 1, ByteOrder::Little, 4},
        {scheme::BBMgr_RBA2, "FE FD 01 00 03 00 D4 07", 8, true},
    };
    for (const auto& each : cases) {
        for (const Geometry& geometry : {kDefaultDevice, kLargePage16, kSmall8}) {
            SCOPED_TRACE(testing::Message() << each.id << " on " << geometry.main_bytes << "/" << geometry.bus_bits);
            SchemeRig rig(each.id, Areas(), geometry);
            rig.Pattern(5).Select({{0, 4}, {2000, 2001}}).Socket(4, {3, 2003}).Socket(3, {1, 2});
            if (each.id == scheme::BBMgr_SAM_GBBM_DWSwap && geometry.main_bytes == 512) rig.Set(kMarkCheck, 0U);
            ASSERT_TRUE(rig.Run());

            const ByteVector blank = BlankPage(geometry);
            const ByteVector map = Hex(each.map);
            const ByteVector page = Reversed(
                Overlaid(Overlaid(blank, 0, map), blank.size() - each.code_before_end, Code(map, each.complemented)),
                each.group);
            EXPECT_THAT(rig.Page(4, 2000, 0), SamePage(page));
            EXPECT_THAT(rig.Page(4, 2001, 0), SamePage(each.copies == 2 ? page : blank));
            EXPECT_TRUE(rig.IsPageErased(4, 2000, 1));
            for (u32 socket : {3, 4}) {
                const ByteVector found = Reversed(rig.Page(socket, 2000, 0), each.group);
                EXPECT_THAT(ReadThroughMaps(rig, socket, {found}, each.order, 5), ElementsAre(0, 1, 2, 3, 4));
            }
        }
    }
}

TEST(RbaMap, CountedFormSelectsItselfAndHasCodesOnlyOnLargePages) {
    const ByteVector map = Hex("FE FD 03 00 03 00 D4 07 D3 07 D5 07");
    for (const Geometry& geometry : {kDefaultDevice, kLargePage16, kSmall8}) {
        SchemeRig rig(scheme::BBMgr_RBA_BMI, Areas(), geometry);
        ASSERT_TRUE(rig.Socket(4, {3, 2003}).Socket(3, {1}).Run());
        ByteVector page = Overlaid(BlankPage(geometry), 0, map);
        if (geometry.main_bytes == 2048)
            page = Overlaid(page, 2048 + 8, Code(map, true));  // blank sectors give FF FF FF
        EXPECT_THAT(rig.Page(4, 2000, 0), SamePage(page));
        EXPECT_THAT(ReadThroughMaps(rig, 3, {rig.Page(3, 2000, 0)}, ByteOrder::Little, 4), ElementsAre(0, 1, 2, 3));
    }
}

TEST(RbaMap, CountedFormRunsOnIntoTheSecondSectorWithItsCode) {
    SchemeRig rig(scheme::BBMgr_RBA_BMI, Areas(1800, 248), {2048, 64, 2048, 64, 8, 200});
    ASSERT_TRUE(rig.Socket(4, BlockRun(100, 128)).Run());
    const ByteVector last_entry = Le16({227, 1930});
    EXPECT_THAT(rig.Read(4, 1800, 0, 512, 4), SamePage(last_entry));
    EXPECT_THAT(rig.Read(4, 1800, 0, 2048 + 11, 3), SamePage(Code(last_entry, true)));
}

TEST(RbaMap, CountedFormFillsASmallPageButCoversTheMarkOnlyIfTheJobAllowsIt) {
    for (const auto& [mark_check, most] : {std::pair{1U, 128U}, {0U, 131U}}) {
        SCOPED_TRACE(most);
        SchemeRig rig(scheme::BBMgr_RBA_BMI, Areas(1800, 248), {2048, 32, 512, 16, 8, 200});
        rig.Set(kMarkCheck, mark_check).Socket(4, BlockRun(100, most + 1)).Socket(3, BlockRun(100, most));
        EXPECT_FALSE(rig.Run());
        EXPECT_THAT(rig.FailedSockets(), ElementsAre(4));
        EXPECT_TRUE(rig.Logged("Map table is too small"));
        EXPECT_TRUE(rig.Passed(3)) << rig.ErrorText();
        EXPECT_THAT(rig.Read(3, 1800, 0, 4 * most, 4), SamePage(Le16({99 + most, 1802 + most})));
    }
}

TEST(RbaMap, ImageStepsOverTheReserveAndABadMapBlockIsReplaced) {
    SchemeRig rig(scheme::BBMgr_RBA, Areas(4, 6, 2));
    ASSERT_TRUE(rig.Select({{0, 3}, {2040, 2041}}).Socket(4, {4, 10}).Run());
    EXPECT_THAT(rig.Layout(4, 1, 11), ElementsAre(kErased, 0, 1, kBad, kOther, kErased, kOther, 2, kErased, kBad, 3));
    EXPECT_THAT(rig.Read(4, 7, 0, 0, 12), SamePage(Be16({0xFDFE, 2, 4, 7, 10, 8})));
    ASSERT_TRUE(rig.ReadBack(4, 4));
    EXPECT_EQ(rig.ReadBackBlock(2), 2);
}

TEST(RbaFamily, AReplacementMayLeaveTheReserveOnlyIfItIsNotUsed) {
    for (u32 id : {scheme::BBMgr_RBA, scheme::BBMgr_SAM_GBBM, scheme::BBMgr_SAM_GBBM_DWSwap, scheme::BBMgr_RBA_BMI,
                   scheme::BBMgr_Spare_Pool}) {
        SCOPED_TRACE(id);
        // Either way the replacements are to come from blocks 13 to 15.
        SchemeRig rig(id, id == scheme::BBMgr_Spare_Pool ? Areas(13, 3) : Areas(10, 6));
        rig.Socket(4, {13, 14, 20}).Socket(3, {1, 13, 14});
        ExpectOnlySocket4Fails(rig, "No free RBA block to replace block 20 on DUT1");
    }
}

TEST(RbaFamily, ADeviceThatDoesNotFitIsFailedAlone) {
    const struct {
        u32 id;
        std::vector<Setting> settings;
        std::vector<u32> refused;
        std::vector<u32> accepted;
        const char* message;
    } cases[] = {
        {scheme::BBMgr_RBA, Areas(), {2000, 2001}, {2001}, "Both blocks for map table are bad on DUT1"},
        {scheme::BBMgr_RBA, Areas(2040, 8), BlockRun(1, 6), BlockRun(1, 5), "To many bad blocks on Skt4"},
        {scheme::BBMgr_RBA, Areas(1800, 248), BlockRun(1, 128), BlockRun(1, 127),
         "Map table is too small for 128 blocks on DUT1"},
        {scheme::BBMgr_SAM_GBBM_DWSwap,
         WithoutMarkCheck(Areas(1800, 248)),
         BlockRun(1, 140),
         {},
         "Map table is too small for 140 blocks"},
        {scheme::BBMgr_RBA2, Areas(), {2000}, {2001}, "Blocks for map table are bad on DUT1"},
        {scheme::BBMgr_RBA2, Areas(1800, 248), BlockRun(19, 128), BlockRun(19, 127),
         "Map table is too small for 128 blocks"},
        {scheme::BBMgr_RBA2, Areas(5, 6), {8, 9, 12}, {8, 9, 30}, "No free RBA block to replace block 12"},
        {scheme::BBMgr_RBA_BMI, Areas(), {2002}, {2003}, "blocks for map table or OS are bad on DUT1"},
        {scheme::BBMgr_RBA_BMI, Areas(2040, 8), BlockRun(1, 6), BlockRun(1, 5),
         "Reserved block array too small, need:6 blocks on DUT1"},
        {scheme::BBMgr_IMI_RBA, Areas(2047, 2), {1, 2, 3}, {1, 2}, "To many bad blocks"},
        {scheme::BBMgr_IMI_RBA, Areas(2048, 8), {1}, {2045}, "No free RBA block to replace block 1"},
        {scheme::BBMgr_IMI_RBA,
         Areas(4, 8),
         {1, 2},
         {1},
         "No free RBA block to replace block 2"},  // block 3 has image data
        {scheme::BBMgr_IMI_RBA, Areas(100, 2), {99, 100}, {99}, "No free RBA block to replace block 99"},
        {scheme::BBMgr_RBA_CSI, Areas(2000, 48), BlockRun(1, 36), BlockRun(1, 35), "To many bad blocks"},
        {scheme::BBMgr_RBA_CSI,
         Areas(2040, 2),
         {1, 2, 3},
         {1, 2},
         "Reserved block array too small, need:3 blocks on DUT1"},
        {scheme::BBMgr_RBA_CSI, Areas(3, 8), {1}, {}, "No free RBA block to replace block 1"},
        {scheme::BBMgr_Spare_Pool, Areas(2046, 2), {1, 2, 3}, {1, 2}, "To many bad blocks"},
        {scheme::BBMgr_Bad_Block_Copy_Area, Areas(2045, 3), {1, 2, 3}, {1, 2}, "To many bad blocks"},
        {scheme::BBMgr_RBA_KRI,
         {},
         BlockRun(100, 31),
         BlockRun(100, 30),
         "too many bad block, 31 bad block in socket 4"},
        {scheme::BBMgr_RBA_KRI, {}, {2020}, {2}, "Bad block is in Replace area in socket 4"},
        {scheme::BBMgr_RBA_KRI, {}, {18}, {19}, "Bad block is in Boot Strap or Boot Loader area in socket 4"},
        {scheme::BBMgr_RBA_KRI, {}, {2047}, {}, "Blocks for map table are bad on DUT1"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(testing::Message() << each.id << ": " << each.message);
        SchemeRig rig(each.id, each.settings, {2048, 32, 512, 16, 8, 200});
        ExpectOnlySocket4Fails(rig.Socket(4, each.refused).Socket(3, each.accepted), each.message);
    }
}

TEST(RbaFamily, BadSettingsEndTheJob) {
    for (u32 id : {scheme::BBMgr_RBA, scheme::BBMgr_SAM_GBBM, scheme::BBMgr_SAM_GBBM_DWSwap, scheme::BBMgr_RBA2,
                   scheme::BBMgr_RBA_BMI}) {
        EXPECT_TRUE(SchemeRig(id, Areas(2000, 2)).EndsInError(553, "at least 3 blocks")) << id;
    }
    for (u32 id : {scheme::BBMgr_RBA, scheme::BBMgr_SAM_GBBM, scheme::BBMgr_SAM_GBBM_DWSwap, scheme::BBMgr_RBA2,
                   scheme::BBMgr_RBA_BMI, scheme::BBMgr_IMI_RBA, scheme::BBMgr_RBA_CSI, scheme::BBMgr_Spare_Pool,
                   scheme::BBMgr_Bad_Block_Copy_Area}) {
        EXPECT_TRUE(SchemeRig(id, Areas(0, 8)).EndsInError(553, "UBA start block is in RBA area.")) << id;
    }
    for (u32 id : {scheme::BBMgr_RBA, scheme::BBMgr_SAM_GBBM, scheme::BBMgr_RBA2, scheme::BBMgr_RBA_BMI,
                   scheme::BBMgr_RBA_CSI, scheme::BBMgr_Spare_Pool, scheme::BBMgr_Bad_Block_Copy_Area}) {
        EXPECT_TRUE(SchemeRig(id, Areas(0xFFFFFFFF, 8)).EndsInError(553, "RBA area exceeds device size.")) << id;
        EXPECT_TRUE(SchemeRig(id, Areas()).Pattern(2001).EndsInError(41)) << id;
    }
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_RBA, Areas(10, 8, 18)).EndsInError(553, "UBA start block is in RBA area."));
    EXPECT_TRUE(
        SchemeRig(scheme::BBMgr_Bad_Block_Copy_Area, Areas(2000, 0)).EndsInError(553, "RBA area needs at least"));
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_IMI_RBA, Areas(2047, 127)).EndsInError(553, "RBA area exceeds max bmi entry."));
    EXPECT_TRUE(
        SchemeRig(scheme::BBMgr_RBA_KRI, {}, WithBlocks(kSmall8, 1024)).EndsInError(553, "Device Size does not 32MB"));
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_RBA_BMI, Areas(), {2048, 32, 1024, 32, 8, 40}).EndsInError(553, "needs pages"));
}

TEST(Rba2, ReplacesUpToBlock18AndSkipsAbove) {
    SchemeRig rig(scheme::BBMgr_RBA2, Areas());
    ASSERT_TRUE(rig.Pattern(21).Select({{17, 20}}).Socket(4, {18, 19}).Socket(3, {20}).Run());
    EXPECT_THAT(rig.Layout(4, 17, 21), ElementsAre(17, kBad, kBad, 19, 20));
    EXPECT_EQ(rig.BlockAt(4, 2003), 18);
    EXPECT_THAT(rig.Layout(3, 17, 21), ElementsAre(17, 18, 19, kBad, 20));
}

TEST(Rba2, ABlockPushedIntoTheReserveHasNoPlace) {
    SchemeRig rig(scheme::BBMgr_RBA2, Areas());
    ASSERT_TRUE(rig.Pattern(1999).Select({{1998, 2000}}).Socket(4, {100}).Run());
    EXPECT_THAT(rig.Layout(4, 1999, 2001), ElementsAre(1998, kOther, kErased));
    EXPECT_FALSE(rig.Pattern(2000).Socket(4, {100}).Socket(3).Run());
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(4));
}

TEST(Rba2, OnlyTheMapBlockIsExemptFromSkipping) {
    SchemeRig rig(scheme::BBMgr_RBA2,
                  Areas(1000, 48));  // the map is logical block 2000, and 1952 is at home in block 2000
    ASSERT_TRUE(rig.Pattern(1954).Select({{1951, 1953}, {2000, 2000}}).Socket(4, {100}).Run());
    EXPECT_THAT(rig.Layout(4, 2000, 2002), ElementsAre(1951, 1952, 1953));
    EXPECT_THAT(rig.Read(4, 1000, 0, 0, 6), SamePage(Hex("FE FD 01 00 FF FF")));
}

TEST(ImiRba, TheLastPageOfBlock0ListsReplacementsFromTheTop) {
    for (const Geometry& geometry : {kDefaultDevice, kSmall8}) {
        SchemeRig rig(scheme::BBMgr_IMI_RBA, Areas(2047), geometry);
        ASSERT_TRUE(rig.Socket(4, {2, 2047}).Socket(3, {1, 3}).Run());
        const u32 last = geometry.pages_per_block - 1;
        const ByteVector table = Overlaid(BlankPage(geometry), 0, Hex("52 4E 00 02 00 02 07 FE 07 FF 07 FD"));
        const auto code = EccGen_IMI6B(EccSectorOf(table));
        EXPECT_THAT(rig.Page(4, 0, last), SamePage(Overlaid(table, table.size() - 16, {code.begin(), code.end()})));
        EXPECT_THAT(rig.Page(4, 0, last - 1), SamePage(rig.ImagePage(0, last - 1)));
        EXPECT_THAT(ReadThroughMaps(rig, 3, {rig.Page(3, 0, last)}, ByteOrder::Big, 4), ElementsAre(kOther, 1, 2, 3));
    }
}

TEST(RbaNoMap, OnlySelectedBlocksWithDataTakeATurnAtTheTop) {
    SchemeRig rig(scheme::BBMgr_RBA_No_Map);
    rig.Pattern(6).Patch(1, 0, 0, ByteVector(64 * 2112, kErasedByte)).Select({{0, 2}, {4, 5}}).RangeBlocks(2);
    ASSERT_TRUE(rig.Socket(4, {1, 2, 3, 5, 2047}).Socket(3, {4}).Run());
    EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(0, 4, 2045, 2046));
    EXPECT_THAT(rig.Layout(4, 2045, 2046), ElementsAre(5, 2));
    EXPECT_EQ(rig.BlockAt(3, 2047), 4);
}

// The programmed range ends at 2008.
TEST(RbaNoMap, TheKthBadBlockWithoutDataIsKeptAtTheKthBlockAboveTheRange) {
    SchemeRig rig(scheme::BBMgr_RBA_No_Map);
    rig.Pattern(301).Patch(200, 0, 0, ByteVector(64 * 2112, kErasedByte)).Select({{100, 100}, {300, 300}});
    ASSERT_TRUE(rig.Socket(4, {100}).Socket(3, {100, 300, 2047}).Run());
    EXPECT_EQ(rig.BlockAt(4, 2047), 100);
    EXPECT_THAT(rig.Layout(3, 2045, 2047), ElementsAre(300, 100, kBad));

    // Block 200 is blank, so a blank check shows where it lies: 2009 on both.
    rig.Select({{100, 100}, {200, 200}}).Socket(4, {100, 200}).Socket(3, {100, 200});
    rig.Chip(4).SetPage(2008, 0, Hex("00"));
    rig.Chip(3).SetPage(2009, 0, Hex("00"));
    EXPECT_FALSE(rig.Run({Operation::BlankCheck}));
    EXPECT_TRUE(rig.Passed(4));
    EXPECT_EQ(rig.Verdict(3), "fail (blank-check, block 200, page 0)");
}

// Bad blocks 1 to 20 have data, and take the blocks from the top down to 2028 or 2027; the rest find the ones left.
// On socket 2 they are all taken before block 2047, which the job never programs, so it needs none.
TEST(RbaNoMap, ABlankBlockNeverSharesAReplacementAndABlockNeverProgrammedMayGoWithout) {
    const auto up_to_and_last = [](u32 last) {
        std::vector<u32> blocks = BlockRun(1, last);
        blocks.push_back(2047);
        return blocks;
    };
    SchemeRig rig(scheme::BBMgr_RBA_No_Map);
    rig.Pattern(21).Select({{0, 40}}).Socket(4, BlockRun(1, 40)).Socket(3, BlockRun(1, 21));
    ASSERT_TRUE(rig.Socket(2, up_to_and_last(39)).Socket(1, up_to_and_last(38)).Run());
    EXPECT_FALSE(rig.Logged("No free RBA block"));
    EXPECT_THAT(rig.Layout(3, 2027, 2028), ElementsAre(kErased, 20));
    EXPECT_THAT(rig.Layout(2, 2026, 2027), ElementsAre(kErased, 20));
}

TEST(RbaNoMap, DataInTheSecondHalfOfAWidePageCountsAsBlank) {
    SchemeRig rig(scheme::BBMgr_RBA_No_Map, {}, kLargePage16);
    rig.Pattern(1).Patch(1, 5, 1056, {0x12}).Patch(2, 5, 1055, {0x34}).Select({{0, 2}});
    ASSERT_TRUE(rig.Socket(4, {1, 2}).Run());
    EXPECT_THAT(rig.Page(4, 2008, 5), SamePage(rig.ImagePage(1, 5)));
    EXPECT_THAT(rig.Page(4, 2047, 5), SamePage(rig.ImagePage(2, 5)));
}

TEST(CsiRba, IgnoresTheUbaStartAndRecodesBlock48) {
    SchemeRig rig(scheme::BBMgr_RBA_CSI, Areas(2013, 35, 7));
    rig.Pattern(49).Patch(48, 0, 2048 + 5, Hex("11 22 33 44 55")).Select({{47, 48}});
    ASSERT_TRUE(rig.Socket(4, {48, 2013}).Socket(3, {47}).Run());
    const ByteVector page = Overlaid(rig.ImagePage(48, 0), 2048 + 6, Code(rig.ImagePage(48, 0), true));
    EXPECT_THAT(rig.Page(4, 2014, 0), SamePage(page));
    EXPECT_THAT(rig.Page(3, 48, 0), SamePage(page));
    EXPECT_THAT(rig.Page(3, 48, 1), SamePage(rig.ImagePage(48, 1)));
    EXPECT_THAT(rig.Page(3, 2013, 0), SamePage(rig.ImagePage(47, 0)));
    EXPECT_TRUE(rig.Debugged("skt = 0, blk = 48; usBlkReplace = 2014\n"));
}

TEST(SparePool, ABlockInThePoolNamesItsLogicalBlock) {
    for (bool swapped : {false, true}) {
        SchemeRig rig(scheme::BBMgr_Spare_Pool, Areas());
        ASSERT_TRUE(rig.ByteSwap(swapped).Socket(4, {3, 2000}).Socket(3, {1}).Run());
        EXPECT_THAT(rig.Page(4, 2001, 2),
                    SamePage(Overlaid(rig.ImagePage(3, 2), 2048, Hex(swapped ? "00 03 00 00" : "03 00 00 00"))));
        EXPECT_THAT(rig.Page(4, 2001, 1), SamePage(rig.ImagePage(3, 1)));
        EXPECT_THAT(rig.Page(3, 3, 2), SamePage(rig.ImagePage(3, 2)));
        EXPECT_EQ(rig.BlockAt(3, 2000), 1);
    }
}

TEST(SparePool, BlocksAboveThePoolAreFlaggedEvenWhenBlank) {
    SchemeRig rig(scheme::BBMgr_Spare_Pool, Areas(1, 4, 10));
    ASSERT_TRUE(rig.Pattern(1).Select({{0, 1}}).Run());
    EXPECT_THAT(rig.Page(4, 11, 2), SamePage(Overlaid(BlankPage(kDefaultDevice), 2048, Hex("01 00 00 00"))));
}

TEST(CopyArea, ProgramsOnlyTheBlocksBelowTheArea) {
    SchemeRig rig(scheme::BBMgr_Bad_Block_Copy_Area, Areas(4, 4));
    ASSERT_TRUE(rig.Pattern(6).Socket(4, {1, 3, 4}).Socket(3, {2}).Run());
    EXPECT_THAT(rig.Layout(4, 0, 8), ElementsAre(0, kBad, 2, kBad, kBad, 1, 3, kErased, kErased));
    EXPECT_THAT(rig.Layout(3, 0, 5), ElementsAre(0, 1, kBad, 3, 2, kErased));
}

TEST(RbaBlockTable, TheLastBlockLeadsATargetToEveryBlock) {
    for (const Geometry& geometry : {kSmall8, kLargePage16}) {
        SchemeRig rig(scheme::BBMgr_RBA_KRI, {}, geometry);
        rig.Pattern(2018).Select({{1, 4}, {18, 19}, {31, 32}, {100, 100}, {1567, 1568}, {1600, 1600}, {2015, 2015}});
        ASSERT_TRUE(rig.Socket(4, {2, 100, 1567, 1600}).Socket(3, {32, 1568}).Run());
        EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(0, 4, 18, 32, 1568, 1601, 2016, 2045, 2046, 2047));

        const auto entry = [&](u32 socket, u32 block) {
            return LoadLe16(rig.Page(socket, 2047, block / 256), block % 256 * 2);
        };
        for (u32 socket : {3, 4}) {
            for (int block : {4, 32, 100, 1567, 1568, 1600, 2015}) {
                EXPECT_EQ(rig.BlockAt(socket, entry(socket, block)), block);
            }
        }
        EXPECT_EQ(entry(4, 2), 2);
        EXPECT_EQ(entry(4, 100), 2046);
        EXPECT_EQ(entry(4, 2016), 0xFFFF);
        EXPECT_THAT(rig.Page(4, 2047, 7), SamePage(Overlaid(BlankPage(geometry), 0, rig.Read(4, 2047, 7, 0, 512))));
        EXPECT_THAT(rig.Page(4, 0, 24),
                    SamePage(Overlaid(BlankPage(geometry), geometry.main_bytes + 8, Hex("00 07 0F 0F"))));
    }
}

TEST(RbaBlockTable, ASelectedBlockPushedOutOfTheSkipAreaFailsTheDevice) {
    SchemeRig rig(scheme::BBMgr_RBA_KRI);
    rig.Select({{2016, 2016}}).Socket(4, {1600}).Socket(3, {100});
    ExpectOnlySocket4Fails(rig, "Too Many bad blocks before block 2016 on DUT1");
}

// Blocks 1 to 3 are the OS partition.
std::vector<Setting> GbbmSettings(u32 rba_start = 2000) {
    std::vector<Setting> settings = Areas(rba_start, 2048 - rba_start);
    settings.insert(settings.end(), {{"OS: Start block", 1},
                                     {"OS: Number of blocks", 3},
                                     {"Unlocked area: Start block", 9},
                                     {"Partition Info Signature (first half)", 0x01020304},
                                     {"Partition Info Signature (second half)", 0x05060708},
                                     {"Partition Info version", 0x11},
                                     {"Version Partition 0", 0x22},
                                     {"Version Partition 1", 0x33}});
    return settings;
}

ByteVector GbbmPage(const Geometry& geometry, const ByteVector& main) {
    return Overlaid(Overlaid(BlankPage(geometry), 0, main), geometry.main_bytes + 6,
                    Join({Code(main, false), Hex("00 00")}));
}

// Socket 4 then has its maps in blocks 2001 and 2044, and the partition page in 2046.
void ProgramGbbmAndReadAsTarget(SchemeRig& rig) {
    ASSERT_TRUE(rig.Pattern(6).Socket(4, {3, 4, 2000, 2047}).Socket(3, {1, 2, 5}).Run());
    EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(0, 1, 2, 5, 2001, 2004, 2043, 2044, 2046));
    EXPECT_THAT(ReadThroughMaps(rig, 3, {rig.Page(3, 2000, 0), rig.Page(3, 2045, 0)}, ByteOrder::Little, 6),
                ElementsAre(0, 1, 2, 3, 4, 5));
}

void ExpectCopies(const SchemeRig& rig, u32 block, u32 copies, const ByteVector& page) {
    for (u32 copy = 0; copy < copies; ++copy)
        EXPECT_THAT(rig.Page(4, block, copy), SamePage(page)) << "block " << block;
    EXPECT_TRUE(rig.IsPageErased(4, block, copies)) << "block " << block;
}

TEST(Gbbm, WritesAMapForEachAreaAndThePartitionPage) {
    for (const Geometry& geometry : {kDefaultDevice, kLargePage16, kSmall8}) {
        SchemeRig rig(scheme::BBMgr_GBBM, GbbmSettings(), geometry);
        ASSERT_NO_FATAL_FAILURE(ProgramGbbmAndReadAsTarget(rig));
        ExpectCopies(rig, 2001, 1, GbbmPage(geometry, Le16({0xFDFE, 1, 4, 2004, 2000, 2000, 2047, 2047})));
        ExpectCopies(rig, 2044, 1, GbbmPage(geometry, Le16({0xFDFE, 1, 3, 2043})));
        const ByteVector info =
            Join({Hex("01 02 03 04 05 06 07 08"), Le32({0x11, 4, 2, 1, 3, 0, 0x22, 4, 1996, 1, 0x33})});
        ExpectCopies(rig, 2046, 1, GbbmPage(geometry, info));
    }
}

TEST(Gbbm, UnistoreAddsTrailersCopiesAndAMark) {
    const auto map = [](const ByteVector& pairs, u32 neighbour, std::string_view tag) {
        return Join({Padded(Join({Hex("FE FD 01 00"), pairs}), 484), Le16({0, 0, 2003, 0xFFFF, 2047, neighbour, 1, 0}),
                     Ascii(tag)});
    };
    for (const Geometry& geometry : {kDefaultDevice, kSmall8}) {
        const auto marked = [&](const ByteVector& main) { return Overlaid(GbbmPage(geometry, main), 515, {0xFE}); };
        SchemeRig rig(scheme::BBMgr_GBBM_V18, GbbmSettings(), geometry);
        ASSERT_NO_FATAL_FAILURE(ProgramGbbmAndReadAsTarget(rig.Unset("Partition Info version")));
        ExpectCopies(rig, 2001, 2, marked(map(Le16({4, 2004}), 2002, "UBMP")));
        ExpectCopies(rig, 2044, 2, marked(map(Le16({3, 2043}), 2045, "LBMP")));
        const ByteVector fields = Le32({0x10000, 9, 2, 1, 3, 0, 0x10000, 4, 1996, 1, 0x10000});
        ExpectCopies(rig, 2046, 4, marked(Join({Ascii("GBBM002"), {0}, fields})));
    }
}

TEST(Gbbm, Limits) {
    for (const auto& [id, most] : {std::pair{scheme::BBMgr_GBBM, 127U}, {scheme::BBMgr_GBBM_V18, 120U}}) {
        SchemeRig rig(id, GbbmSettings(1800));
        rig.Socket(4, BlockRun(10, most + 1)).Socket(3, BlockRun(10, most));
        ExpectOnlySocket4Fails(rig, "Map table is too small");
        EXPECT_TRUE(SchemeRig(id, GbbmSettings(2043)).EndsInError(553, "at least 6 blocks"));
        EXPECT_TRUE(SchemeRig(id, GbbmSettings()).Set("OS: Number of blocks", 0xFFFFFFFF).EndsInError(553, "overlaps"));
    }
}

TEST(RbaFamily, DerivedSchemesEndWithTheirBases) {
    for (const auto& [id, text] :
         {std::pair{scheme::BBMgr_SAM_GBBM_DWSwap, "BBMgr_Sam_GBBM: dtor\nBBMgr_Sam_GBBM: dtor\nBBMgrRBA: dtor\n"},
          {scheme::BBMgr_RBA_CSI, "BBMgrRBA_No_Map_CSI: dtor\nBBMgrRBA: dtor\n"},
          {scheme::BBMgr_GBBM_V18, "BBMgr_GBBM_V18: dtor\nBBMgr_GBBM: dtor\n"}}) {
        SchemeRig rig(id, GbbmSettings());
        ASSERT_TRUE(rig.PowerUp());
        rig.Unload();
        EXPECT_THAT(rig.Debug(), HasSubstr(std::string(text) + "BadBlockMgr: dtor\n"));
    }
}

}  // namespace
}  // namespace nandgang::test
