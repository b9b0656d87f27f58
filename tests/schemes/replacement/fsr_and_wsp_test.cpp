// The two schemes that lay their tables over the image's own control blocks: FSR and WSP.
#include "ecc/mtk_ecc.h"
#include "support/SchemeRig.h"
#include "support/bare_scheme.h"
#include "support/expected_pages.h"

namespace nandgang::test {
namespace {

// The FSR example has two dies of 256 blocks. In each, the SLC part of the reserve is 100-106 and the MLC part
// 107-115; the image has its control positions at 240-243. Blocks 0 and 1 are lock-tight.
constexpr u32 kFsr = scheme::BBMgr_GBBM3_FSR;
constexpr u32 kDieBlocks = 256;
constexpr u32 kFsrSpare = 4096;
constexpr u32 kFsrPageBytes = 4224;
constexpr const char* kReserved = "Num Of ReservedBlks in Die";
constexpr const char* kMlcReserved = "Num Of MLC ReservedBlks in Die";
constexpr const char* kSlcBlocks = "Num Of SLC Block in Die";
constexpr const char* kLastSlc = "Last SLC Pbn In 1st Die";

// As the target does it: find the die's two headers, and look the block up in the maps behind them.
int FsrTargetReads(const SchemeRig& rig, u32 socket, u32 logical) {
    const u32 home = logical % kDieBlocks < 100 ? logical : logical + 16;
    for (u32 block : BlockRun(logical / kDieBlocks * kDieBlocks + 100, 16)) {
        const ByteVector signature = rig.Read(socket, block, 0, 0, 4);
        if (signature != Ascii("PLHC") && signature != Ascii("PUHC")) continue;
        const ByteVector map = rig.Page(socket, block, 1);
        for (u32 at = 4; LoadBe16(map, at) != 0xFFFF; at += 4) {
            if (LoadBe16(map, at) == home) return rig.BlockAt(socket, LoadBe16(map, at + 2));
        }
    }
    return rig.BlockAt(socket, home);
}

TEST(Fsr, ATargetFindsTheMapsAndGetsTheImageBack) {
    SchemeRig rig = SchemeRig::FromExample(kFsr);
    ASSERT_TRUE(rig.Run());
    for (u32 socket : {4, 3}) {
        for (int block : {0, 1, 2, 99, 100, 101, 256, 257}) EXPECT_EQ(FsrTargetReads(rig, socket, block), block);
    }
    EXPECT_THAT(rig.Layout(4, 100, 106), ElementsAre(kOther, kBad, kOther, kErased, 1, 99, kErased));
    EXPECT_THAT(rig.Layout(4, 114, 117), ElementsAre(100, kErased, kBad, 101));
    EXPECT_THAT(rig.Layout(4, 356, 360), ElementsAre(kOther, kOther, kErased, 257, kErased));
    EXPECT_THAT(rig.Layout(3, 100, 104), ElementsAre(kOther, kOther, kErased, 2, kErased));
    EXPECT_THAT(rig.Read(3, 100, 0, 4, 4), SamePage(Be16({114, 102})));
    EXPECT_THAT(rig.Read(4, 356, 1, 0, 10), SamePage(Be16({0, 0xFFFF, 257, 359, 0xFFFF})));
    ASSERT_TRUE(rig.ReadBack(4, 3));
    EXPECT_EQ(rig.ReadBackBlock(1), 1);
}

TEST(Fsr, LaysItsSectorsOverTheImagesControlBlocksInEitherByteOrder) {
    for (bool byte_swap : {false, true}) {
        SchemeRig rig = SchemeRig::FromExample(kFsr);
        for (u32 block : {240, 241}) {
            for (u32 page : {0, 1, 3}) rig.Patch(block, page, kFsrSpare + 2, ByteVector(60, 0x11));
        }
        ASSERT_TRUE(rig.ByteSwap(byte_swap).Run());

        const auto sector = [&](const ByteVector& content, u8 fill = kErasedByte) {
            return byte_swap ? Padded(content, 512, fill) : Swapped(Padded(content, 512, fill));
        };
        const auto header = [&](const char* name, u32 kind) {
            return sector(Join({Ascii(name), Le16({115, 103, 8, 0xFFFF}), Le32({1, kind, 1, 2, 256, 512})}));
        };
        const std::pair spare{kFsrSpare, Padded(Hex("FF FF A5 A5"), 16)};
        const ByteVector blank = Padded({}, kFsrPageBytes);
        EXPECT_THAT(rig.Page(4, 100, 0), SamePage(Overlaid(rig.ImagePage(240, 0), {{0, header("LPCH", 1)}, spare})));
        EXPECT_THAT(rig.Page(4, 100, 1), SamePage(Overlaid(blank, {{0, sector(Le16({0, 0xFFFF, 1, 104}))}, spare})));
        EXPECT_THAT(
            rig.Page(4, 102, 0),
            SamePage(Overlaid(
                rig.ImagePage(241, 0),
                {{0, header("UPCH", 2)}, {1536, sector(Hex("FC 03"), 0)}, spare, {kFsrSpare + 32, Padded({}, 16)}})));
        EXPECT_THAT(rig.Page(4, 102, 1),
                    SamePage(Overlaid(blank, {{0, sector(Le16({0, 0xFFFF, 99, 105, 101, 0, 116, 114}))}, spare})));
        EXPECT_THAT(rig.Page(4, 102, 3), SamePage(Overlaid(rig.ImagePage(241, 3), {spare})));
        EXPECT_TRUE(rig.IsPageErased(4, 102, 4));
    }
}

TEST(Fsr, ALockTightPartitionWithoutUnitsLocksNothing) {
    SchemeRig rig = SchemeRig::FromExample(kFsr);
    ASSERT_TRUE(rig.Set("Lock Tighten Partitions 0 nNumOfUnits", 0).EmptySockets().Socket(4, {1}).Run());
    EXPECT_THAT(rig.Read(4, 100, 1, 4, 4), SamePage(Be16({0xFFFF, 0xFFFF})));
    EXPECT_THAT(rig.Read(4, 101, 1, 4, 4), SamePage(Be16({1, 103})));
}

TEST(Fsr, MovesTheBoundaryWhenAPartIsUsedUp) {
    const struct {
        std::vector<u32> bad_blocks;
        u32 mlc_reserved;
    } cases[] = {
        {{1, 2, 3}, 8},
        {{1, 2, 3, 106}, 7},
        {{1, 2, 3, 4, 107, 108}, 5},  // bad blocks are passed, but do not count
        {BlockRun(200, 8), 9},
        {{106, 200, 201, 202, 203, 204, 205, 206, 207}, 10},
        {{1, 2, 3, 4, 200, 201, 202, 203, 204, 205, 206, 207}, 12},  // nothing is free: up to the end and back down
    };
    SchemeRig rig = SchemeRig::FromExample(kFsr);
    rig.Select({});
    for (const auto& [bad_blocks, mlc_reserved] : cases) {
        SCOPED_TRACE(testing::PrintToString(bad_blocks));
        ASSERT_TRUE(rig.EmptySockets().Socket(4, bad_blocks).Run());
        EXPECT_THAT(rig.Read(4, 100, 0, 8, 2), SamePage(Be16({mlc_reserved})));
        EXPECT_THAT(rig.Read(4, 356, 0, 8, 2), SamePage(Be16({8})));
    }

    // The format counts 203 MLC blocks here, not the 185 that there are, and so borrows two.
    rig.Set({{kSlcBlocks, 55}, {kLastSlc, 61}});
    ASSERT_TRUE(rig.Socket(4, BlockRun(200, 8)).Run());
    EXPECT_THAT(rig.Read(4, 55, 0, 8, 2), SamePage(Be16({10})));
}

TEST(Fsr, TellsTheLastSlcBlockOfEachDieAfterTheMoves) {
    SchemeRig rig = SchemeRig::FromExample(kFsr);
    const auto scheme = BareScheme(rig);
    scheme->NewDevicesNotify();
    for (u32 block : {1, 2, 3, 106}) scheme->ReportBadBlock(DutBit(0), block);
    for (u32 block : BlockRun(kDieBlocks + 200, 8)) scheme->ReportBadBlock(DutBit(1), block);
    ASSERT_EQ(scheme->BadBlocksReadNotify(), 0);

    std::array<u32, 32> values{};
    EXPECT_EQ(scheme->GetPIValue(values.data(), 2), 1);
    EXPECT_THAT(std::span(values).first(11), ElementsAre(107, 106, 0, 0, 0, 0, 0, 0, 106, 105, 0));
}

TEST(Fsr, FailsADeviceThatOutgrowsAPartOfItsReserveOrItsMap) {
    SchemeRig rig = SchemeRig::FromExample(kFsr);
    rig.Socket(1, BlockRun(1, 5)).Socket(2, BlockRun(400, 9)).Socket(3, BlockRun(107, 9));
    EXPECT_FALSE(rig.Run());
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(1, 2, 3));
    EXPECT_TRUE(rig.Passed(4));
    EXPECT_TRUE(rig.Logged("Reserved block array too small, need:5 blocks on DUT4 \n"));

    rig.Set({{kReserved, 140}, {kMlcReserved, 140}, {kSlcBlocks, 112}});
    EXPECT_FALSE(rig.EmptySockets().Socket(4, BlockRun(120, 127)).Socket(3, BlockRun(120, 128)).Run());
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));
    EXPECT_THAT(rig.Read(4, 113, 1, 508, 4), SamePage(Be16({246, 0})));
}

TEST(Fsr, ReplacesFromAReserveOfOnePart) {
    SchemeRig rig = SchemeRig::FromExample(kFsr);
    rig.Set({{kMlcReserved, 12}, {kSlcBlocks, 240}});
    ASSERT_TRUE(rig.Socket(4, {2, 243}).Socket(3, {245}).Run());
    EXPECT_THAT(rig.Layout(4, 240, 245), ElementsAre(kOther, kOther, kErased, kBad, 2, kErased));
    EXPECT_THAT(rig.Read(4, 241, 1, 4, 8), SamePage(Be16({2, 244, 243, 0})));
    EXPECT_EQ(rig.BlockAt(4, 0), 0);

    EXPECT_FALSE(rig.Set(kMlcReserved, 0).Socket(4, {2}).Socket(3, {245}).Run());
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(4));
    EXPECT_THAT(rig.Layout(3, 251, 255), ElementsAre(kErased, kOther, kOther, kErased, kErased));
}

TEST(Fsr, LeavesOutTheBlocksBelowTheFirstPartitionAndTheReservesPositions) {
    SchemeRig rig = SchemeRig::FromExample(kFsr);
    rig.Set("Partition 0 nStartVun", 2).Select({{0, 2}, {244, 258}});
    ASSERT_TRUE(rig.EmptySockets().Socket(4).Run());
    EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(2, 100, 101, 258, 356, 357));
}

TEST(Fsr, RefusesWhatItCannotLayOut) {
    const struct {
        std::vector<Setting> settings;
        u32 code;
        const char* text;
    } cases[] = {
        {{{"Number Of Dies in Device", 0}}, 553, "must be 1 to 2"},
        {{{"Number Of Dies in Device", 3}}, 553, "must be 1 to 2"},
        {{{"Partitions Num", 0}}, 553, "must be 1 to 50"},
        {{{"Partitions Num", 51}}, 553, "must be 1 to 50"},
        {{{"Partitions Num", 2}}, 553, "Missing parameter: Partition 1 nAttr"},
        {{{"Lock Tighten Partitions Num", 17}}, 553, "must be 0 to 16"},
        {{{kMlcReserved, 13}}, 553, "More MLC reserved blocks"},
        {{{kLastSlc, 5}}, 553, "within the die"},
        {{{kLastSlc, 247}, {kSlcBlocks, 241}}, 553, "within the die"},
        {{{kSlcBlocks, 101}}, 553, "at block 100"},
        {{{kMlcReserved, 12}, {kSlcBlocks, 239}}, 553, "at least 240"},
        {{{"Partition 0 nStartVun", 240}}, 553, "beyond the data blocks"},
        {{{"Partition 0 nAttr", 0}}, 552, "Boot loader partition is under development."},
        {{{"Partition 0 nAttr", 3}}, 552, "QCT boot loader partition is under development."},
    };
    for (const auto& [settings, code, text] : cases) {
        EXPECT_TRUE(SchemeRig::FromExample(kFsr).Set(settings).EndsInError(code, text));
    }
    SchemeRig rig = SchemeRig::FromExample(kFsr);
    rig.EditJob().device = kDefaultDevice;
    EXPECT_TRUE(rig.EmptySockets().Socket(4).EndsInError(552, "Not defined spare area."));
}

TEST(Fsr, TakesNoMoreReserveThanItsBitmapHolds) {
    SchemeRig rig = SchemeRig::FromExample(kFsr);
    rig.EditJob().device = Geometry{8192, 4, 4096, 128, 16, 12};
    rig.EmptySockets().Socket(4).Set("Number Of Dies in Device", 1);
    EXPECT_TRUE(rig.Set({{kReserved, 4092}, {kMlcReserved, 4088}}).PowerUp());
    EXPECT_TRUE(rig.Set({{kReserved, 4093}, {kMlcReserved, 4089}}).EndsInError(553, "at most 4096 blocks"));
}

constexpr u32 kWsp = scheme::BBMgr_MTK_WSP;
constexpr const char* kListSize = "Bad Block Table Size";
constexpr const char* kMaskSize = "Bit Mask Table Size";

TEST(Wsp, ATargetFindsTheListAndGetsTheImageBack) {
    SchemeRig rig = SchemeRig::FromExample(kWsp);
    ASSERT_TRUE(rig.Run());
    EXPECT_THAT(rig.Layout(3, 2044, 2047), ElementsAre(kErased, kOther, kOther, kBad));
    for (u32 socket : {4, 3}) {
        std::vector<u32> places = BlockRun(0, 2006);
        const ByteVector list = rig.Page(socket, 2046, 4);
        u32 next = 2006;
        for (u32 at = 0; LoadLe16(list, at) != 0xFFFF; at += 2) {
            while (rig.BlockAt(socket, next) == kBad) ++next;
            places.at(LoadLe16(list, at)) = next++;
        }
        EXPECT_THAT(rig.Read(socket, 2046, 0, 12, 2), SamePage(Le16({next})));
        for (int block = 0; block < 8; ++block) EXPECT_EQ(rig.BlockAt(socket, places[block]), block);
    }
    ASSERT_TRUE(rig.ReadBack(4, 8));
    EXPECT_EQ(rig.ReadBackBlock(5), 5);
}

// The image's page with the table over it and, from 2048 bytes on, its codes.
ByteVector WspPage(ByteVector page, const Geometry& geometry, u32 offset, const ByteVector& table) {
    const bool wide = geometry.bus_bits == 16;
    page = Overlaid(wide ? Swapped(page) : page, {{offset, table}});
    for (u32 chunk = 0; chunk < 8 && geometry.main_bytes >= 2048; ++chunk) {
        const u32 at = geometry.main_bytes + 16 * (chunk / 2) + 8 + 4 * (chunk % 2);
        std::ranges::copy(WspChunkEcc(EccBlockAt<256>(page, 256 * chunk)), page.begin() + at);
    }
    return wide ? Swapped(page) : page;
}

TEST(Wsp, LaysItsTablesOverTheImagesLastTwoBlocks) {
    for (const Geometry& kind : {kDefaultDevice, kLargePage16, kSmallPage8, kSmallPage16}) {
        const Geometry geometry = WithBlocks(kind, 2048);
        SCOPED_TRACE(testing::Message() << geometry.main_bytes << "x" << geometry.bus_bits);
        SchemeRig rig(kWsp, {{kListSize, 40}, {kMaskSize, 256}}, geometry);
        ASSERT_TRUE(rig.Pattern(2048).Select({{2006, 2045}}).Socket(4, {5, 300, 2047}).Run());
        EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(2045, 2046));

        const ByteVector mask = Overlaid(Padded({}, 256), {{0, Hex("DF")}, {37, Hex("EF")}});
        for (u32 block : {2046, 2047}) {
            const auto image = [&](u32 page) { return rig.ImagePage(block, page); };
            EXPECT_THAT(rig.Page(4, block - 1, 0), SamePage(WspPage(image(0), geometry, 12, Hex("D8 07"))));
            EXPECT_THAT(rig.Page(4, block - 1, 3), SamePage(WspPage(image(3), geometry, 0, mask)));
            EXPECT_THAT(rig.Page(4, block - 1, 4),
                        SamePage(WspPage(image(4), geometry, 0, Padded(Hex("05 00 2C 01"), 40))));
            for (u32 page : {1, 2, 5}) EXPECT_THAT(rig.Page(4, block - 1, page), SamePage(image(page)));
        }
    }
}

TEST(Wsp, SpreadsALongListOverHalfPages) {
    SchemeRig rig(kWsp, {{kListSize, 301}, {kMaskSize, 512}}, kSmallPage8);
    ASSERT_TRUE(rig.Pattern(4096).Select({}).Socket(4, BlockRun(1, 130)).Run());
    EXPECT_THAT(rig.Read(4, 4095, 4, 252, 4), SamePage(Le16({127, 128})));
    EXPECT_THAT(rig.Page(4, 4095, 5), SamePage(Overlaid(rig.ImagePage(4095, 5), {{0, Padded(Le16({129, 130}), 45)}})));
    EXPECT_THAT(rig.Page(4, 4095, 6), SamePage(rig.ImagePage(4095, 6)));
}

TEST(Wsp, FailsADeviceThatOverflowsATable) {
    SchemeRig rig(kWsp, {{kListSize, 7}, {kMaskSize, 2}});
    rig.Socket(4, {1, 2, 15, 2039, 2040, 2046, 2047}).Socket(3, {1, 2, 3, 4}).Socket(2, {16});
    EXPECT_FALSE(rig.Run());
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(2, 3));
    EXPECT_TRUE(rig.Logged("Bad block Table overflow : 4 bad blocks on DUT2 \n"));
    EXPECT_THAT(rig.Layout(4, 2041, 2045), ElementsAre(1, 2, kErased, kOther, kOther));
}

TEST(Wsp, RefusesTablesThatDoNotFit) {
    const struct {
        u32 list_size;
        u32 mask_size;
        const char* text;
    } cases[] = {
        {40, 513, "bit mask table does not fit"},           {7169, 512, "bad block table does not fit"},
        {8190, 512, "UBA start block is in RBA area."},     {8191, 512, "RBA area exceeds device size."},
        {0xFFFFFFFF, 512, "RBA area exceeds device size."},
    };
    for (const auto& [list_size, mask_size, text] : cases) {
        SchemeRig rig(kWsp, {{kListSize, list_size}, {kMaskSize, mask_size}}, WithBlocks(kSmallPage8, 8192));
        EXPECT_TRUE(rig.EndsInError(553, text));
    }
}

}  // namespace
}  // namespace nandgang::test
