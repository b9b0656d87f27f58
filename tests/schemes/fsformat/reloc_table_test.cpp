// The schemes that keep a relocation table in block 0: Windows CE (BBMgr_WINCE_BMT) and Monahans (BBMgr_Monahans).
#include "ecc/hamming_6b512w.h"
#include "support/SchemeRig.h"
#include "support/expected_pages.h"

namespace nandgang::test {
namespace {

constexpr u32 kTablePage = 63;
constexpr char kReserved[] = "MON: Number of Reserved blocks";
constexpr char kReserveEnd[] = "MON: Next Block of Reserved Area";

// Where the target looks for a block of an 8-bit device.
u32 Relocated(const SchemeRig& rig, u32 socket, u32 block) {
    const ByteVector table = rig.Page(socket, 0, kTablePage);
    EXPECT_EQ(LoadLe16(table), 0x524E);
    for (u32 pair = 0; pair < LoadLe16(table, 2); ++pair) {
        if (LoadLe16(table, 4 + 4 * pair) == block) return LoadLe16(table, 6 + 4 * pair);
    }
    return block;
}

ByteVector WithTable(ByteVector page, ByteVector table, u32 table_bytes) {
    return Overlaid(std::move(page), 0, Padded(std::move(table), table_bytes));
}

ByteVector WithCodes(ByteVector page, u32 word_size) {
    for (u32 sector = 0; sector < 4; ++sector) {
        const auto code = ECC_Monahans_6BYTE(EccSectorOf(page, sector), word_size);
        for (u32 index = 0; index < 6; ++index) page[2088 + 6 * sector + index] = code[index ^ (word_size - 1)];
    }
    return page;
}

TEST(RelocationInBlock0, TheTargetFindsTheImageThroughTheTable) {
    for (u32 id : {scheme::BBMgr_WINCE_BMT, scheme::BBMgr_Monahans}) {
        SchemeRig rig(id, {{kReserved, 16}});
        ASSERT_TRUE(rig.Pattern(6).Socket(4, {1, 2}).Socket(2, {3, 5, 2045, 2047}).Run());
        for (u32 socket : {4, 2}) {
            for (u32 block = 1; block < 6; ++block)
                EXPECT_EQ(rig.BlockAt(socket, Relocated(rig, socket, block)), block);
        }
        ASSERT_TRUE(rig.ReadBack(2, 6));
        EXPECT_EQ(rig.ReadBackBlock(5), 5);
    }
}

TEST(RelocationInBlock0, WinCeTableIsTheSameOnEitherBus) {
    for (const Geometry& device : {kDefaultDevice, kLargePage16}) {
        SchemeRig rig(scheme::BBMgr_WINCE_BMT, {}, device);
        rig.Pattern(1).Patch(0, kTablePage, 2048 + 38, Hex("11 22 33")).Socket(4, {10, 20}).Socket(3, {10, 20, 2047});
        ASSERT_TRUE(rig.Run());
        const ByteVector image = rig.ImagePage(0, kTablePage);
        EXPECT_THAT(rig.Page(4, 0, kTablePage),
                    SamePage(WithCodes(WithTable(image, Hex("4E52 0200 0A00 FF07 1400 FE07"), 2048), 1)));
        EXPECT_THAT(rig.Page(3, 0, kTablePage),
                    SamePage(WithCodes(WithTable(image, Hex("4E52 0300 0A00 FE07 1400 FD07"), 2048), 1)));
    }
}

TEST(RelocationInBlock0, WinCeReplacesEveryBadBlockBelowTheReserve) {
    SchemeRig rig(scheme::BBMgr_WINCE_BMT, {{"BB: max allowed", 600}});
    rig.Pattern(2048).Select({{1920, 1921}}).Socket(4, {1920}).Socket(3, BlockRun(1400, 521)).Socket(2, {0}).Run();
    EXPECT_TRUE(rig.Passed(4));
    EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(0, 2047));
    EXPECT_EQ(rig.BlockAt(4, 2047), 1920);
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(2, 3));
    EXPECT_TRUE(rig.Logged("too many bad block, 521 bad block in socket 3 \n"));
    EXPECT_TRUE(rig.Logged("blocks for map table or OS are bad on DUT3"));
}

TEST(RelocationInBlock0, MonahansTableFollowsTheBusAndKeepsTheRestOfThePage) {
    constexpr u32 kTableBytes = 68;
    SchemeRig narrow(scheme::BBMgr_Monahans, {{kReserved, 16}});
    ASSERT_TRUE(narrow.Pattern(1).Socket(4, {10, 30, 2047}).Run());
    EXPECT_THAT(narrow.Page(4, 0, kTablePage),
                SamePage(WithTable(narrow.ImagePage(0, kTablePage), Hex("4E52 0300 0A00 FE07 1E00 FD07 FF07 FFFF"),
                                   kTableBytes)));
    EXPECT_THAT(narrow.Page(4, 0, 62), SamePage(narrow.ImagePage(0, 62)));

    SchemeRig wide(scheme::BBMgr_Monahans, {{kReserved, 16}, {"Spare area", 2}}, kLargePage16);
    wide.Set("MON: Force filling FF to reserved bad block tables", 1);
    ASSERT_TRUE(wide.Pattern(2).Socket(4, {10, 30}).Run());
    EXPECT_THAT(wide.Page(4, 0, kTablePage),
                SamePage(WithCodes(
                    WithTable(wide.ImagePage(0, kTablePage), Hex("524E 0002 000A 07FF 001E 07FE"), kTableBytes), 2)));
    for (u32 page = 0; page < kTablePage; ++page) EXPECT_EQ(wide.IsPageErased(4, 0, page), page >= 40) << page;
    EXPECT_EQ(wide.BlockAt(4, 1), 1);
}

TEST(RelocationInBlock0, MonahansReservedAreaBelowTheTopGetsNoImageBlocks) {
    SchemeRig rig(scheme::BBMgr_Monahans, {{kReserved, 3}, {kReserveEnd, 2000}});
    rig.Pattern(2001).Select({{5, 5}, {1996, 2000}});
    rig.Socket(4, {5, 1997, 1999}).Socket(3, {5, 6, 7, 8}).Run();
    EXPECT_TRUE(rig.Passed(4));
    EXPECT_THAT(rig.Layout(4, 1996, 2000), ElementsAre(1996, kBad, 5, kBad, 2000));
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));
    EXPECT_TRUE(rig.Logged("Found too many bad blocks: 4, on DUT3, max allowed is 3 \n"));
}

TEST(RelocationInBlock0, MonahansHasNoPlaceForDataOfABadBlockAboveTheReservedArea) {
    SchemeRig rig(scheme::BBMgr_Monahans, {{kReserved, 3}, {kReserveEnd, 2000}});
    rig.Pattern(2001).Select({{0, 0}, {2000, 2001}});
    rig.Socket(4, {5, 2001}).Socket(3, {2000}).Socket(2, {1998, 1999, 2001}).Run();
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));
    EXPECT_TRUE(rig.Passed(4)) << "the image is blank in block 2001";
    EXPECT_TRUE(rig.Passed(2)) << "nor does that block need room in the reserved area";
    EXPECT_THAT(rig.Read(4, 0, kTablePage, 0, 12), SamePage(Hex("4E52 0200 0500 CF07 D107 FFFF")));
}

TEST(RelocationInBlock0, RefusedSettingsAndDevices) {
    struct Case {
        u32 id;
        std::vector<Setting> settings;
        const char* text;
        Geometry device = kDefaultDevice;
    };
    const Case cases[] = {
        {scheme::BBMgr_WINCE_BMT, {}, "64 pages of 2048 bytes", kSmallPage8},
        {scheme::BBMgr_WINCE_BMT, {}, "64 pages of 2048 bytes", {2048, 32, 2048, 64, 8, 40}},
        {scheme::BBMgr_WINCE_BMT, {}, "more than 127 blocks", WithBlocks(kDefaultDevice, 127)},
        {scheme::BBMgr_Monahans, {{kReserved, 16}}, "Only Large page devices supportted by this BBM now", kSmallPage16},
        {scheme::BBMgr_Monahans,
         {{kReserved, 16}, {"Spare area", 1}},
         "needs a spare area",
         {2048, 64, 4096, 64, 8, 40}},
        {scheme::BBMgr_Monahans, {}, "Missed Special Feature 'MON: Number of Reserved blocks'"},
        {scheme::BBMgr_Monahans, {{kReserved, 2049}}, "is over range!"},
        {scheme::BBMgr_Monahans, {{kReserved, 511}}, "No Enough space for the BB table\n"},
        {scheme::BBMgr_Monahans, {{kReserved, 16}, {kReserveEnd, 16}}, "must lie between"},
        {scheme::BBMgr_Monahans, {{kReserved, 16}, {kReserveEnd, 2049}}, "must lie between"},
    };
    for (const Case& c : cases) EXPECT_TRUE(SchemeRig(c.id, c.settings, c.device).EndsInError(553, c.text)) << c.text;
}

}  // namespace
}  // namespace nandgang::test
