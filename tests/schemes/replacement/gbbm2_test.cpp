// The schemes of the GBBM2 format, and what GBBM 2.2 shares with them.
#include "support/gbbm2.h"
#include "sim/Host.h"
#include "support/expected_pages.h"

namespace nandgang::test::gbbm2 {
namespace {

constexpr u32 kGbbm2 = scheme::BBMgr_GBBM2;
constexpr u32 kDwSwap = scheme::BBMgr_GBBM2_DWSwap;
constexpr u32 kUpcb = scheme::BBMgr_GBBM2_UPCB;
constexpr u32 kEndianSwapped = scheme::BBMgr_GBBM2_PIA_ES;
constexpr u32 kPia = scheme::BBMgr_GBBM2_PIA;
constexpr u32 kTwoLpcbs = scheme::BBMgr_GBBM2_1;
constexpr u32 kGbbm22 = scheme::BBMgr_GBBM2_PIA_RFS121;
constexpr u32 kGbbm22BigEndian = scheme::BBMgr_GBBM2_RFS121_DWSwap;

constexpr const char* kLocation = "LPCB location in image file";
constexpr const char* kMarkCheck = "Check BB Marker In DataFile";

// Socket 4 with three control blocks: UPCBs in 241 and 242, the LPCB in 254; block 5 goes to 243 and 2 to 253.
const ByteVector kUpcbSector = Pcb("ULOCKPCH", 242);
const ByteVector kLpcbSector = Pcb("LOCKPCHD", 254);
const ByteVector kUnlockedMap = Bms({5, 3});
const ByteVector kLockedMap = Bms({2, 13});

TEST(Gbbm2, ATargetFindsTheMapsAndGetsTheImageBack) {
    const struct {
        u32 id;
        Geometry geometry;
        bool byte_swap;
        Target target;
    } cases[] = {
        {kGbbm2, kNarrow512, true, {4}},
        {kGbbm2, kWide1024, false, {4, 2}},
        {kGbbm2, kWide2048, true, {1}},
        {kDwSwap, kNarrow2048, false, {4, 4}},
        {kDwSwap, kWide2048, true, {7, 4}},
        {kUpcb, kNarrow512, false, {31}},
        {kUpcb, kNarrow2048, false, {1}},
        {kEndianSwapped, kWide2048, false, {1}},
        {kEndianSwapped, kWide2048, true, {1, 2}},
        {kPia, kNarrow512, false, {4}},
        {kPia, kWide1024, false, {3, 2}},
        {kTwoLpcbs, kNarrow512, false, {4}},
        {kTwoLpcbs, kWide2048, false, {1, 2}},
        {kGbbm22, kNarrow512, false, {4}},
        {kGbbm22, kWide1024, true, {2}},
        {kGbbm22, kWide2048, false, {1, 2}},
        {kGbbm22BigEndian, kNarrow512, false, {4, 1, ByteOrder::Big}},
        {kGbbm22BigEndian, kWide2048, false, {1, 2, ByteOrder::Big}},
    };
    for (const auto& [id, geometry, byte_swap, target] : cases) {
        SCOPED_TRACE(testing::Message() << id << " on " << geometry.main_bytes << "x" << geometry.bus_bits);
        SchemeRig rig(id, Settings(), geometry);
        WithTwoChips(rig).ByteSwap(byte_swap);
        if (id == kUpcb || id == kEndianSwapped) rig.Select({{0, 7}, {240, 242}});
        ASSERT_TRUE(rig.Run());
        for (u32 socket : {4, 3}) {
            EXPECT_THAT(target.Read(rig, socket, {240, 255}, BlockRun(0, 8)), ElementsAre(0, 1, 2, 3, 4, 5, 6, 7));
        }
        ASSERT_TRUE(rig.ReadBack(3, 8, true));
        EXPECT_EQ(rig.ReadBackBlock(6), 6);
    }
}

TEST(Gbbm2, WritesRunsOfSmallPagesAndKeepsTheImagesPartitionPages) {
    SchemeRig rig(kGbbm2, Settings(), kNarrow512);
    ASSERT_TRUE(WithTwoChips(rig).Patch(242, 2, 0, Ascii("table")).Patch(242, 5, 0, Ascii("unused")).Run());
    ExpectBlock(rig, kNarrow512, 241,
                {{0, 1, {Addressed(kUpcbSector, "00 1E 00")}}, {4, 31, {Addressed(kUnlockedMap, "02 1E 00")}}});
    ExpectBlock(rig, kNarrow512, 254,
                {{0, 1, {Addressed(kLpcbSector, "E0 1F 00")}},
                 {2, 2, {{Ascii("table")}}},
                 {4, 31, {Addressed(kLockedMap, "")}}});
    EXPECT_THAT(rig.Layout(3, 240, 245), ElementsAre(kOther, kErased, kBad, 6, 7, kErased));
    EXPECT_THAT(rig.Layout(3, 251, 255), ElementsAre(kErased, 3, kBad, 1, kOther));
}

TEST(Gbbm2, LeavesTheSpareOfSmall16BitPagesErased) {
    SchemeRig rig(kGbbm2, Settings(), kWide1024);
    ASSERT_TRUE(WithTwoChips(rig).Run());
    EXPECT_THAT(rig.Read(4, 241, 0, 0, 12), SamePage(Hex("4C 55 43 4F 50 4B 48 43 00 01 00 F2")));
    ExpectBlock(rig, kWide1024, 241, {{0, 1, {{kUpcbSector}}}, {4, 31, {{kUnlockedMap}}}}, 2);
}

TEST(Gbbm2, ComposesLargePagesOfFourSectors) {
    SchemeRig rig(kGbbm2, Settings(), kWide2048);
    WithTwoChips(rig).ByteSwap().Patch(242, 0, 1022, Ascii("--table")).Patch(242, 0, 2048 + 31, Hex("00 12"));
    ASSERT_TRUE(rig.Run());
    const Sector header = Marked(Bms({}));
    ExpectBlock(rig, kWide2048, 241,
                {{0, 0, {Marked(kUpcbSector), Marked(kUpcbSector)}},
                 {1, 1, {Marked(kUnlockedMap), Marked(kUnlockedMap), header, header}}});
    ExpectBlock(rig, kWide2048, 242, {});
    ExpectBlock(rig, kWide2048, 254,
                {{0, 0, {Marked(kLpcbSector), Marked(kLpcbSector), {Ascii("table"), Hex("12")}}},
                 {1, 1, {Marked(kLockedMap), Marked(kLockedMap), header, header}}});
}

TEST(Gbbm2, AnImageThatStartsHigherStillGetsItsControlBlocksAndEachDeviceItsOwnMaps) {
    for (u32 id : {kGbbm2, kDwSwap, kPia, kTwoLpcbs, kGbbm22, kGbbm22BigEndian}) {
        SCOPED_TRACE(id);
        const Target target{4, id == kDwSwap ? 4 : 1, id == kGbbm22BigEndian ? ByteOrder::Big : ByteOrder::Little};
        SchemeRig rig(id, Settings(), kNarrow512);
        rig.Set({{"UBA area: Start block", 10}, {"Unlocked area: Start block", 12}, {kMarkCheck, 0U}});
        ASSERT_TRUE(rig.Socket(4, {3, 11, 13}).Run());
        EXPECT_THAT(target.Read(rig, 4, {240, 255}, {3, 10, 11, 12, 13}), ElementsAre(kErased, 0, 1, 2, 3));

        ASSERT_TRUE(rig.Socket(4, {12}).Run());
        EXPECT_THAT(target.Mount(rig, 4, {240, 255}), ElementsAre(testing::Key(12)));
    }
}

TEST(Gbbm2DwSwap, ReversesEachWordOfEightPages) {
    const auto coded = [](const ByteVector& main) {
        return Sector{main, Join({Hex("FF FF FF FE FF FF FF FF"), Code(main, true)})};
    };
    SchemeRig small(kDwSwap, Settings(), kNarrow512);
    ASSERT_TRUE(WithTwoChips(small).SelectErase({{0, 7}}).Run());
    EXPECT_THAT(small.Read(4, 241, 0, 0, 12), SamePage(Hex("43 4F 4C 55 48 43 50 4B 00 F2 00 01")));
    ExpectBlock(small, kNarrow512, 254, {{0, 1, {coded(kLpcbSector)}}, {4, 7, {coded(kLockedMap)}}}, 4);
    EXPECT_TRUE(small.IsSelectedForErase(255));

    SchemeRig large(kDwSwap, Settings(), kWide2048);
    ASSERT_TRUE(WithTwoChips(large).Run());
    EXPECT_THAT(large.Read(4, 241, 7, 0, 8), SamePage(Hex("01 00 FE FC 03 00 05 00")));
    EXPECT_EQ(large.Spare(4, 241, 7), Padded(Hex("FF FF FF FF FF FF FF FE"), 64));
}

TEST(Gbbm2Upcb, LaysBothUpcbsOverTheImageAndHasThemNameEachOther) {
    SchemeRig rig(kUpcb, Settings(), kNarrow2048);
    WithTwoChips(rig).Patch(240, 0, 1024, Ascii("first")).Patch(241, 0, 1024, Ascii("second"));
    ASSERT_TRUE(rig.Patch(242, 0, 1024, Ascii("third")).Run());
    const Sector header = Marked(Bms({}));
    const PageRun map{1, 1, {Marked(kUnlockedMap), Marked(kUnlockedMap), header, header}};
    const Sector second = Marked(Pcb("ULOCKPCH", 241));
    ExpectBlock(rig, kNarrow2048, 241, {{0, 0, {Marked(kUpcbSector), Marked(kUpcbSector), {Ascii("first")}}}, map});
    ExpectBlock(rig, kNarrow2048, 242, {{0, 0, {second, second, {Ascii("second")}}}, map});
    EXPECT_THAT(rig.Read(4, 254, 0, 1024, 5), SamePage(Ascii("third")));
}

TEST(Gbbm2Upcb, TakesTheLpcbFromTheImagesLastBlockAndReadsItBackThere) {
    for (u32 location : {1, 2, 5}) {
        SCOPED_TRACE(location);
        SchemeRig rig(kUpcb, Settings(), kNarrow2048);
        // The last block lies outside the range that the host has ready for block 242.
        WithTwoChips(rig).Set(kLocation, location).RangeBlocks(4).Select({{240, 242}});
        ASSERT_TRUE(rig.Patch(242, 0, 1024, Ascii("next")).Patch(255, 0, 1024, Ascii("last")).Run());
        EXPECT_THAT(rig.Read(4, 254, 0, 1024, 4), SamePage(Ascii(location == 1 ? "last" : "next")));
        EXPECT_EQ(rig.Logged("is larger than 2"), location == 5);

        ASSERT_TRUE(rig.Image({}).ReadBack(4, 256, true));
        EXPECT_THAT(rig.ReadBackPage(location == 1 ? 255 : 242, 0), SamePage(rig.Page(4, 254, 0)));
        EXPECT_TRUE(IsErased(rig.ReadBackPage(location == 1 ? 242 : 255, 0)));
    }
}

TEST(Gbbm2Upcb, RefusesAnLpcbPageThatArrivesShort) {
    for (u32 id : {kUpcb, kEndianSwapped}) {
        SchemeRig rig(id, Settings(), kWide2048);
        ASSERT_TRUE(rig.Set(kLocation, 1).Select({{240, 242}}).Run()) << id;
        rig.GetHost().Script().withheld_image_bytes = 1;
        EXPECT_TRUE(
            rig.Socket(4).EndsInError(40, "The host gave fewer than the 2112 bytes of the image asked for at byte "))
            << id;
    }
}

TEST(Gbbm2EndianSwapped, ExchangesOnlyTheMainAreaAndOnlyWithTheOptionSet) {
    SchemeRig large(kEndianSwapped, Settings(), kWide2048);
    ASSERT_TRUE(WithTwoChips(large).Select({{240, 242}}).ByteSwap().Run());
    const Sector second{Reversed(Pcb("ULOCKPCH", 241), 2), Hex("FF FF FF FF FE")};
    EXPECT_THAT(large.Page(4, 242, 0), SamePage(PageOf(kWide2048, {second, second})));

    SchemeRig small(kEndianSwapped, Settings(), kWide1024);
    ASSERT_TRUE(WithTwoChips(small).Select({{240, 242}}).ByteSwap().Set(kMarkCheck, 0).Run());
    const Sector first{Reversed(kUpcbSector, 2), Addressed(kUpcbSector, "00 1E 00").spare};
    EXPECT_THAT(small.Page(4, 241, 0), SamePage(PageOf(kWide1024, {first})));
}

TEST(Gbbm2Pia, PutsThePartitionTableBetweenTheLpcbAndItsMap) {
    const ByteVector map = Bms({2, 13}, 0);
    SchemeRig narrow(kPia, Settings(), kNarrow512);
    ASSERT_TRUE(WithTwoChips(narrow).Run());
    ExpectBlock(
        narrow, kNarrow512, 254,
        {{0, 1, {Addressed(kLpcbSector, "E0 1F 00")}}, {2, 3, {{TwoPartitions()}}}, {4, 31, {Addressed(map, "")}}});

    const Sector lpcb = Marked(kLpcbSector);
    const Sector table = Marked(TwoPartitions());
    SchemeRig wide(kPia, Settings(), kWide1024);
    ASSERT_TRUE(WithTwoChips(wide).Run());
    ExpectBlock(wide, kWide1024, 254,
                {{0, 0, {lpcb, lpcb}}, {1, 1, {table, table}}, {2, 3, {Marked(map), Marked(map)}}}, 2);

    SchemeRig large(kPia, Settings(), kWide2048);
    ASSERT_TRUE(WithTwoChips(large).ByteSwap().Run());
    const Sector header = Marked(Bms({}, 0));
    ExpectBlock(large, kWide2048, 254,
                {{0, 0, {lpcb, lpcb, table, table}}, {1, 1, {Marked(map), Marked(map), header, header}}});
}

TEST(Gbbm2Pia, CountsAndConvertsThePartitionSettings) {
    SchemeRig rig(kPia, Settings(), kNarrow512);
    const auto expect_table = [&](u32 offset, std::initializer_list<u32> words) {
        ASSERT_TRUE(rig.Run());
        EXPECT_THAT(rig.Read(4, 255, 2, offset, static_cast<u32>(4 * words.size())), SamePage(Le32(words)));
    };

    rig.Set({{"Partition Table Format start size", 1}, {"Partition 2 Start", 32768}, {"Partition 2 Length", 49151}});
    rig.Set({{"Partition 3 ID", 9}, {"Partition 3 Attribute", 1}, {"Partition 3 Start", 65536}});
    expect_table(12, {2, 3, 0x22, 0, 0, 8, 1, 2, 2, 0xFFFFFFFF});
    EXPECT_TRUE(rig.Logged("Partition info number is 2 "));
    EXPECT_TRUE(rig.Logged("Last partition info = 2, ID =    8, Attribute =    1, Start = 8000, m_Length = BFFF, "));

    rig.Set("Partition Table Format start size", 0).Unset("Partition 1 ID");
    expect_table(12, {1, 0, 0, 0, 0, 0xFFFFFFFF});

    for (u32 number = 1; number <= 31; ++number) {
        for (const char* field : {" ID", " Attribute", " Start", " Length"}) {
            rig.Set("Partition " + std::to_string(number) + field, number);
        }
    }
    expect_table(12, {31, 1});
    expect_table(496, {31, 31, 31, 31, 0xFFFFFFFF});
    EXPECT_FALSE(rig.Logged("Partition info number"));

    EXPECT_TRUE(rig.Unset("Partition Table Format start size").EndsInError(553, "Missing parameter: Partition Table"));
}

TEST(Gbbm2TwoLpcbs, WritesOneOfThePairAndAlwaysNamesTheLastBlockButOne) {
    SchemeRig narrow(kTwoLpcbs, Settings(), kNarrow512);
    ASSERT_TRUE(narrow.Socket(4, {2, 254}).Run());
    EXPECT_THAT(narrow.Layout(4, 252, 255), ElementsAre(2, kOther, kBad, kErased));
    EXPECT_THAT(narrow.Read(4, 253, 0, 0, 20), SamePage(kLpcbSector));

    SchemeRig wide(kTwoLpcbs, Settings(), kWide1024);
    ASSERT_TRUE(wide.Socket(4, {2, 254}).ByteSwap().Run());
    EXPECT_THAT(wide.Layout(4, 252, 255), ElementsAre(2, kErased, kBad, kOther));
    const Sector lpcb = Marked(kLpcbSector);
    const Sector table = Marked(TwoPartitions());
    const Sector map = Marked(Bms({2, 12}, 0));
    ExpectBlock(wide, kWide1024, 255, {{0, 0, {lpcb, lpcb}}, {1, 1, {table, table}}, {2, 7, {map, map}}});
}

TEST(Gbbm2, FailsADeviceThatOutgrowsTheReserveOrTheMap) {
    for (const auto& [id, control_blocks] : {std::pair{kGbbm2, 3U}, {kTwoLpcbs, 4U}, {kGbbm22, 6U}}) {
        SCOPED_TRACE(id);
        SchemeRig rig(id, Settings(), kNarrow512);
        rig.Socket(4, BlockRun(2, 16 - control_blocks)).Socket(3, BlockRun(2, 17 - control_blocks));
        rig.Socket(2, BlockRun(240, 16)).Run();
        EXPECT_THAT(rig.FailedSockets(), ElementsAre(2, 3));
        EXPECT_TRUE(rig.Passed(4));

        rig.Set({{"RBA area: Start block", 312}, {"RBA area: Number of blocks", 200}});
        rig.EditJob().device->blocks = 512;
        rig.EmptySockets().Socket(4, BlockRun(4, 127)).Socket(3, BlockRun(4, 128)).Run();
        EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));
        EXPECT_TRUE(rig.Logged("Map table is too small for 128 blocks on DUT2 "));
        EXPECT_EQ(Target{4}.Mount(rig, 4, {312, 511}).size(), 127U);
    }
}

TEST(Gbbm2, RefusesAreasThatDoNotFit) {
    const struct {
        std::vector<Setting> changes;
        const char* text;
    } cases[] = {
        {{{"RBA area: Start block", 254}, {"RBA area: Number of blocks", 2}}, "RBA area needs at least 3 blocks"},
        {{{"RBA area: Number of blocks", 0xFFFFFFFF}}, "RBA area exceeds device size."},
        {{{"RBA area: Start block", 0xFFFFFFF8}}, "RBA area exceeds device size."},
        {{{"RBA area: Start block", 239}}, "RBA area is not at the end of the device"},
        {{{"UBA area: Start block", 256}}, "UBA area exceeds device size."},
        {{{"UBA area: Start block", 240}}, "UBA start block is in RBA area."},
        {{{"UBA area: Start block", 5}}, "Start of second partition is below UBA start"},
        {{{"Unlocked area: Start block", 240}}, "Start of second partition overlaps with RBA area"},
    };
    for (const auto& [changes, text] : cases) {
        EXPECT_TRUE(SchemeRig(kGbbm2, Settings(), kNarrow512).Set(changes).EndsInError(553, text)) << text;
    }
    EXPECT_TRUE(SchemeRig(kGbbm2, Settings(), kNarrow512).Unset("OS: Start block").EndsInError(553, "OS: Start block"));
}

TEST(Gbbm2, RefusesPagesItHasNoLayoutForBeforeItProgramsAny) {
    const struct {
        u32 id;
        Geometry geometry;
        const char* text;
    } cases[] = {
        {kGbbm2, kNarrow2048, "Under development."},
        {kPia, kNarrow2048, "Under development."},
        {kTwoLpcbs, kNarrow2048, "Under development."},
        {kEndianSwapped, kNarrow2048, "Under development."},
        {kDwSwap, WithBlocks(kSmallPage16, 256), "Under development."},
        {kDwSwap, {256, 64, 4096, 128, 8, 20}, "Not defined spare area."},
        {kUpcb, {256, 64, 4096, 128, 16, 20}, "Not defined spare area."},
        {kGbbm22, {256, 32, 1024, 32, 8, 20}, "Not defined spare area."},
        {kGbbm22, {256, 64, 2048, 32, 8, 20}, "Not defined spare area."},
    };
    for (const auto& [id, geometry, text] : cases) {
        SchemeRig rig(id, Settings(), geometry);
        if (id == kEndianSwapped) rig.Select({{0, 3}, {242, 242}});
        EXPECT_TRUE(rig.EndsInError(552, text)) << id;
        EXPECT_THAT(rig.WrittenBlocks(4), IsEmpty()) << id;
    }
}

TEST(Gbbm2, AJobThatWritesNoControlBlockNeedsNoLayoutForThem) {
    EXPECT_TRUE(SchemeRig(kGbbm2, Settings(), kNarrow2048).ReadBack(4, 2, true));

    SchemeRig image_only(kEndianSwapped, Settings(), kNarrow2048);
    ASSERT_TRUE(image_only.Socket(4, {2}).Run());
    EXPECT_THAT(image_only.WrittenBlocks(4), ElementsAre(0, 1, 3, 254));
}

}  // namespace
}  // namespace nandgang::test::gbbm2
