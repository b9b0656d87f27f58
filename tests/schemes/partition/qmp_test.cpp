// The multiple-partition schemes that write nothing but the image.
#include "qmp_settings.h"

namespace nandgang::test {
namespace {

constexpr u32 kBlockWords = 2112 * 64;

struct Variant {
    u32 id;
    const char* prefix = "QMP";
    bool selects_data = false;
};
constexpr Variant kVariants[] = {{scheme::BBMgr_QualcommMPF},
                                 {scheme::BBMgr_Marvell},
                                 {scheme::BBMgr_X_Loader_Skip, "QMP", true},
                                 {scheme::BBMgr_GenericMPF, "QMP", true},
                                 {scheme::BBMgr_NFC_ECC_Multiple_Partition, "QMP", true},
                                 {scheme::BBMgr_M30MPF, "M30"},
                                 {scheme::BBMgr_InfinionMPF, "IMP"},
                                 {scheme::BBMgr_QualcommMPF_Monami},
                                 {scheme::BBMgr_SkipMPF_MLC},
                                 {scheme::BBMgr_AtmelMPF}};

const std::vector<QmpEntry> kTwoPartitions{{0, 4, 3}, {6, 9, 2}};

std::vector<Setting> Version21(const std::vector<QmpEntry>& entries, u32 offset_words) {
    std::vector<Setting> settings = QmpSettings(entries, "QMP", 0);
    settings.insert(settings.end(),
                    {{"QMP Max Partitions", static_cast<u32>(entries.size())}, {"QMP Data Offset", offset_words}});
    return settings;
}

TEST(QmpSchemes, EachPartitionSkipsItsOwnBadBlocks) {
    for (const Variant& variant : kVariants) {
        SCOPED_TRACE(variant.id);
        SchemeRig rig(variant.id, QmpSettings(kTwoPartitions, variant.prefix));
        rig.Pattern(12).Socket(4, {1, 2, 5}).Socket(3, {4, 6}).Socket(2, {6, 8, 9});
        EXPECT_FALSE(rig.Run());
        EXPECT_THAT(rig.FailedSockets(), ElementsAre(2));
        EXPECT_TRUE(rig.Logged(variant.id == scheme::BBMgr_QualcommMPF
                                   ? "Not enough blocks in partition 1 on SKT 2 \n"
                                   : "Not enough blocks in partition 1 on DUT2 \n"));
        EXPECT_TRUE(rig.Passed(4) && rig.Passed(3));
        EXPECT_THAT(rig.Layout(4, 0, 10), ElementsAre(0, kBad, kBad, 1, 2, kBad, 6, 7, kErased, kErased, kErased));
        EXPECT_THAT(rig.Layout(3, 0, 10), ElementsAre(0, 1, 2, kErased, kBad, kErased, kBad, 6, 7, kErased, kErased));
        EXPECT_EQ(rig.Chip(4).ProgramCount(1), variant.id == scheme::BBMgr_NFC_ECC_Multiple_Partition ? 2U : 0U)
            << "the fill with zeros";
    }
}

TEST(QmpSchemes, OnlyTheGenericOnesOverruleTheHostsSelection) {
    for (const Variant& variant : kVariants) {
        SchemeRig rig(variant.id, QmpSettings(kTwoPartitions, variant.prefix));
        ASSERT_TRUE(rig.Select({{1, 2047}}).PowerUp()) << variant.id;
        EXPECT_EQ(rig.IsSelected(0), variant.selects_data) << variant.id;
        for (u32 gap : {3, 5, 8, 2047}) EXPECT_FALSE(rig.IsSelected(gap)) << variant.id;
    }
}

TEST(QmpSchemes, AnUnusedEntryDoesNotDropThePartitionsBehindIt) {
    SchemeRig rig(scheme::BBMgr_QualcommMPF, QmpSettings({{0, 1, 1}, {}, {3, 4, 1}}));
    ASSERT_TRUE(rig.Pattern(6).Run());
    EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(0, 3));
}

TEST(QmpSchemes, MarvellProgramsTheSixteenthPartitionToItsEndAndNoFurther) {
    std::vector<QmpEntry> entries;
    for (u32 block = 0; block < 15; ++block) entries.push_back({block, block, 0});
    entries.push_back({15, 17, 1});
    for (const auto& [id, written] :
         {std::pair<u32, std::vector<u32>>{scheme::BBMgr_Marvell, {15, 16, 17}}, {scheme::BBMgr_QualcommMPF, {15}}}) {
        SchemeRig rig(id, QmpSettings(entries));
        ASSERT_TRUE(rig.Pattern(20).Run());
        EXPECT_EQ(rig.WrittenBlocks(4), written);
    }
}

TEST(QmpSchemes, RefusesUnsoundTables) {
    const struct {
        std::vector<u32> ids;
        QmpEntry entry;
        u32 code;
        const char* text;
    } cases[] = {
        {{scheme::BBMgr_QualcommMPF, scheme::BBMgr_GenericMPF, scheme::BBMgr_MPF_NFC_ECC_BBT},
         {0, 2048, 1},
         553,
         "Partition End Address exceeds device size."},
        {{scheme::BBMgr_QualcommMPF, scheme::BBMgr_BH200_Broadcom, scheme::BBMgr_Marvell, scheme::BBMgr_GenericMPF,
          scheme::BBMgr_QualcommMPF_Monami, scheme::BBMgr_SkipMPF_MLC, scheme::BBMgr_MixedStyleMPF,
          scheme::BBMgr_AtmelMPF, scheme::BBMgr_NFC_GMPF_LinBBT, scheme::BBMgr_MPF_NFC_ECC_BBT},
         {0, 9, 11},
         553,
         "Partition length exceeds partition size."},
        {{scheme::BBMgr_QualcommMPF, scheme::BBMgr_GenericMPF},
         {9, 5, 1},
         553,
         "Partition length exceeds partition size."},
        {{scheme::BBMgr_GenericMPF, scheme::BBMgr_NFC_GMPF_LinBBT},
         {2049, 9, 0},
         553,
         "Partition Start Address is invalid value."},
        {{scheme::BBMgr_GenericMPF, scheme::BBMgr_NFC_GMPF_LinBBT},
         {2040, 2047, 9},
         553,
         "Partition Length is invalid value."},
        {{scheme::BBMgr_QualcommMPF, scheme::BBMgr_GenericMPF, scheme::BBMgr_MixedStyleMPF,
          scheme::BBMgr_NFC_GMPF_LinBBT, scheme::BBMgr_MPF_NFC_ECC_BBT},
         {},
         553,
         "No partition is in use."},
        {{scheme::BBMgr_QualcommMPF, scheme::BBMgr_QualcommMPF_Monami},
         {0, kUnused, 1},
         32,
         "assert failed: endPart<m_dev_blocks"},
        {{scheme::BBMgr_QualcommMPF}, {0x80000000, 9, 0}, 32, "assert failed: logBlock>=0"},
    };
    for (const auto& each : cases) {
        for (u32 id : each.ids) {
            EXPECT_TRUE(SchemeRig(id, QmpSettings({each.entry})).EndsInError(each.code, each.text)) << id;
        }
    }
    SchemeRig rig(scheme::BBMgr_InfinionMPF, QmpSettings(kTwoPartitions, "IMP"));
    EXPECT_TRUE(rig.Unset("IMP Partition 16 End").EndsInError(553, "Missing parameter: IMP Partition 16 End"));
}

TEST(QmpSchemes, RefusesAMarkAtOrBehindTheEndCode) {
    for (u32 id : {scheme::BBMgr_QualcommMPF, scheme::BBMgr_QualcommMPF_Monami, scheme::BBMgr_SkipMPF_MLC,
                   scheme::BBMgr_AtmelMPF, scheme::BBMgr_MPF_NFC_ECC_BBT}) {
        SchemeRig rig(id, QmpSettings({{0, 2047, 2}}));
        rig.Set("Special BB Mark Valid", 1).Set("Bad Block Marker Offset", 63);
        EXPECT_TRUE(rig.EndsInError(553, "mark offset")) << id;
    }
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_QualcommMPF_21, Version21(kTwoPartitions, 0))
                    .Set("BB Mark position", 63)
                    .EndsInError(553, "mark offset"));
}

TEST(QmpSchemes, RefusesAMarkBeyondTheSpareArea) {
    SchemeRig rig(scheme::BBMgr_AtmelMPF, QmpSettings(kTwoPartitions), kSmallPage8);
    rig.Set("Special BB Mark Valid", 1).Set("Bad Block Marker Offset", 16);
    EXPECT_TRUE(rig.EndsInError(553, "beyond the spare area"));
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_M30MPF, QmpSettings(kTwoPartitions, "M30"), kSmallPage16)
                    .EndsInError(553, "beyond the spare area"));
}

// Block 10 has every byte of the mark; each of the following blocks lacks one of them.
TEST(QmpSchemes, ABlockIsBadWhenAllBytesOfTheMarkAreThere) {
    const std::vector<Setting> at_2{{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 2}};
    const std::vector<Setting> high_at_4{
        {"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 4}, {"Bad Block Mark Masks", 2}};
    const struct {
        Variant variant;
        Geometry geometry;
        std::vector<u32> spare_bytes;
        std::vector<Setting> settings = {};
    } cases[] = {
        {{scheme::BBMgr_QualcommMPF}, kSmallPage8, {0, 2, 5}, at_2},
        {{scheme::BBMgr_QualcommMPF}, kLargePage16, {0, 8}, high_at_4},
        {{scheme::BBMgr_Marvell}, kDefaultDevice, {0, 5}},
        {{scheme::BBMgr_GenericMPF}, kDefaultDevice, {0}},
        {{scheme::BBMgr_GenericMPF}, kSmallPage16, {0, 10}},
        {{scheme::BBMgr_NFC_ECC_Multiple_Partition}, kDefaultDevice, {0, 53}},
        {{scheme::BBMgr_NFC_ECC_Multiple_Partition}, kSmallPage8, {0, 5}},
        {{scheme::BBMgr_NFC_GMPF_LinBBT}, kLargePage16, {0, 10}},
        {{scheme::BBMgr_M30MPF, "M30"}, kDefaultDevice, {5, 14, 15}},
        {{scheme::BBMgr_M30MPF, "M30"}, kLargePage16, {11, 29, 31}},
        {{scheme::BBMgr_InfinionMPF, "IMP"}, kDefaultDevice, {0, 52, 53}},
        {{scheme::BBMgr_InfinionMPF, "IMP"}, kLargePage16, {0, 52, 54}},
        {{scheme::BBMgr_InfinionMPF, "IMP"}, kSmallPage8, {5}},
        {{scheme::BBMgr_MPF_NFC_ECC_BBT}, kSmallPage8, {5}, {{"BBT Enabled", 1}}},
        {{scheme::BBMgr_MPF_NFC_ECC_BBT}, kDefaultDevice, {0, 2}, at_2},
        {{scheme::BBMgr_QualcommMPF_21},
         kLargePage16,
         {0, 10},
         {{"QMP Max Partitions", 1}, {"QMP Data Offset", 0}, {"BB Mark position", 11}}},
    };
    for (const auto& each : cases) {
        const u32 id = each.variant.id;
        SchemeRig rig(id, QmpSettings({{0, 63, 2}}, each.variant.prefix, id == scheme::BBMgr_QualcommMPF_21 ? 0 : 1),
                      WithBlocks(each.geometry, 64));
        rig.Set(each.settings).Socket(4);
        for (u32 lacking = 0; lacking <= each.spare_bytes.size(); ++lacking) {
            for (u32 index = 0; index < each.spare_bytes.size(); ++index) {
                if (index + 1 != lacking)
                    rig.Chip(4).SetByte(10 + lacking, 0, each.geometry.main_bytes + each.spare_bytes[index], 0);
            }
        }
        ASSERT_TRUE(rig.PowerUp()) << id;
        EXPECT_TRUE(rig.Logged("Skt4 bad blocks= < 1> 10,")) << id << " on " << each.geometry.bus_bits << " bits";
    }
}

TEST(QmpSchemes, XLoaderReportsUnderItsOwnFileAndEndsAsTheGenericScheme) {
    SchemeRig rig(scheme::BBMgr_X_Loader_Skip, QmpSettings({}));
    ASSERT_TRUE(rig.EndsInError(553));
    EXPECT_THAT(rig.ErrorSource(), HasSubstr("BBMgr_X-Loader_Skip"));
    rig.Unload();
    EXPECT_TRUE(rig.Debugged("BBMgr_GenericMPF: dtor\nBBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"));
}

// Image block Start + D + j belongs on device block Start + j. With D = 2, partition 0 has image blocks 2 to 4, of
// which 4 bears the number of partition 1's first block; on socket 3 it still skips partition 0's bad block.
TEST(QmpDataOffset, ThePartitionsLastImageBlocksFollowTheNextPartition) {
    SchemeRig rig(scheme::BBMgr_QualcommMPF_21, Version21({{0, 3, 3}, {4, 7, 2}}, 2 * kBlockWords));
    ASSERT_TRUE(rig.Pattern(12).Socket(4).Socket(3, {1}).Run());
    EXPECT_THAT(rig.Layout(4, 0, 7), ElementsAre(2, 3, 4, kErased, 6, 7, kErased, kErased));
    EXPECT_THAT(rig.Layout(3, 0, 7), ElementsAre(2, kBad, 3, 4, 6, 7, kErased, kErased));
}

// With no partition behind End, the image blocks that bear numbers behind it keep their places all the same.
TEST(QmpDataOffset, APartitionKeepsTheImageBlocksNumberedBehindItsEnd) {
    SchemeRig full(scheme::BBMgr_QualcommMPF_21, Version21({{0, 5, 6}}, kBlockWords));
    ASSERT_TRUE(full.Pattern(7).Socket(4).Socket(3).Run());
    for (u32 socket : {4, 3}) EXPECT_THAT(full.Layout(socket, 0, 6), ElementsAre(1, 2, 3, 4, 5, 6, kErased));

    // D = 2: partition 0 has image blocks 2 to 6, and partition 1 image blocks 10 and 11.
    SchemeRig rig(scheme::BBMgr_QualcommMPF_21, Version21({{0, 5, 5}, {8, 11, 2}}, 2 * kBlockWords));
    ASSERT_TRUE(rig.Pattern(12).Socket(4).Socket(3, {1}).Run());
    EXPECT_THAT(rig.Layout(4, 0, 10), ElementsAre(2, 3, 4, 5, 6, kErased, kErased, kErased, 10, 11, kErased));
    EXPECT_THAT(rig.Layout(3, 0, 10), ElementsAre(2, kBad, 3, 4, 5, 6, kErased, kErased, 10, 11, kErased));
}

TEST(QmpDataOffset, TheLengthOfAnUnusedEntryKeepsBlocksSelected) {
    SchemeRig rig(scheme::BBMgr_QualcommMPF_21,
                  Version21({{0, 7, 1}, {kUnused, kUnused, 4}, {kUnused, kUnused, kUnused}}, kBlockWords));
    ASSERT_TRUE(rig.Pattern(8).Run());
    EXPECT_THAT(rig.Layout(4, 0, 3), ElementsAre(1, 2, 3, kErased));
}

TEST(QmpDataOffset, RefusesUnsoundSettings) {
    EXPECT_TRUE(
        SchemeRig(scheme::BBMgr_QualcommMPF_21, Version21({}, 0)).EndsInError(553, "Number of Partitions set to 0."));
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_QualcommMPF_21, Version21(kTwoPartitions, 2048))
                    .EndsInError(553, "beginning at a block offset."));
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_QualcommMPF_21, Version21(kTwoPartitions, 2048 * kBlockWords))
                    .EndsInError(553, "Data Offset exceeds"));

    SchemeRig too_long(scheme::BBMgr_QualcommMPF_21, Version21({{0, 3, 5}}, 0));
    EXPECT_FALSE(too_long.Run());
    EXPECT_THAT(too_long.FailedSockets(), ElementsAre(4));
}

TEST(QmpForMlc, SkipsOnlyPagesThatAreBlankThroughout) {
    SchemeRig rig(scheme::BBMgr_SkipMPF_MLC, QmpSettings({{0, 1, 1}}), kLargePage16);
    rig.Pattern(1).Patch(0, 2, 0, ByteVector(2112, 0xFF)).Patch(0, 3, 0, ByteVector(1056, 0xFF));
    ASSERT_TRUE(rig.Run());
    EXPECT_EQ(rig.Chip(4).ProgramCount(0), 63U);
    EXPECT_THAT(rig.Page(4, 0, 3), SamePage(rig.ImagePage(0, 3)));
    EXPECT_TRUE(rig.Debugged("Page Skip on Blk = 0, Page = 2\n"));
}

TEST(QmpXorRemap, SkipsInTheTargetsNumbering) {
    for (const auto& [blocks, inverted] : {std::pair<u32, u32>{1024, 992}, {2048, 2016}, {4096, 4064}}) {
        SchemeRig rig(scheme::BBMgr_BH200_Broadcom, QmpSettings({{0, 3, 2}, {31, 33, 2}}),
                      WithBlocks(kDefaultDevice, blocks));
        rig.Pattern(34)
            .Socket(4, {inverted, 32 ^ inverted})
            .Socket(3, {1, 2, 3})
            .Socket(2, {31 ^ inverted, 33 ^ inverted});
        EXPECT_FALSE(rig.Run());
        EXPECT_THAT(rig.FailedSockets(), ElementsAre(2));
        EXPECT_THAT(rig.Layout(4, inverted, inverted + 3), ElementsAre(kBad, 0, 1, kErased));
        EXPECT_THAT(rig.PlacesOf(4, 32), ElementsAre(33 ^ inverted));
        EXPECT_THAT(rig.WrittenBlocks(3), ElementsAre(32 ^ inverted, inverted, inverted + 1, inverted + 31));
    }
}

TEST(QmpXorRemap, APartitionAboveTheWindowSkipsPlainly) {
    SchemeRig rig(scheme::BBMgr_BH200_Broadcom, QmpSettings({{0, 3, 1}, {4096, 4100, 3}}),
                  WithBlocks(kDefaultDevice, 8192));
    ASSERT_TRUE(rig.Pattern(4100).Socket(4, {7, 4097}).Run());
    EXPECT_THAT(rig.Layout(4, 4096, 4100), ElementsAre(4096, kBad, 4097, 4098, kErased));
}

TEST(QmpXorRemap, ADeviceOfAnOddSizeServesThePartitionsThatStayOnIt) {
    const Geometry device = WithBlocks(kDefaultDevice, 1536);
    SchemeRig rig(scheme::BBMgr_BH200_Broadcom, QmpSettings({{512, 515, 1}}), device);
    ASSERT_TRUE(rig.Pattern(513).Run());
    EXPECT_THAT(rig.PlacesOf(4, 512), ElementsAre(512 ^ 2016));
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_BH200_Broadcom, QmpSettings({{511, 515, 1}}), device)
                    .EndsInError(553, "exceeds device size."));
}

TEST(QmpXorRemap, RefusesARemapThatLeavesTheDeviceOrMeetsAnotherPartition) {
    EXPECT_TRUE(
        SchemeRig(scheme::BBMgr_BH200_Broadcom, QmpSettings(kTwoPartitions), kSmallPage8).EndsInError(553, "128 MiB"));
    SchemeRig rig(scheme::BBMgr_BH200_Broadcom, QmpSettings({{0, 4100, 1}, {4101, 8191, 1}}),
                  WithBlocks(kDefaultDevice, 8192));
    EXPECT_TRUE(rig.EndsInError(553, "Partition overlap."));
}

TEST(QmpWithFtl, BadBlocksOfTheSeventhPartitionGoToItsFreeBlocks) {
    std::vector<QmpEntry> entries;
    for (u32 block = 0; block < 6; ++block) entries.push_back({block, block, 0});
    entries.push_back({10, 16, 3});
    SchemeRig rig(scheme::BBMgr_QualcommMPF_Monami, QmpSettings(entries));
    rig.Pattern(17).Socket(4, {10, 12, 13}).Socket(3, {11}).Socket(2, {10, 11, 13, 14});
    EXPECT_FALSE(rig.Run());
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(2));
    EXPECT_THAT(rig.Layout(4, 10, 16), ElementsAre(kBad, 11, kBad, kBad, 10, 12, kErased));
    EXPECT_THAT(rig.Layout(3, 10, 16), ElementsAre(10, kBad, 12, 11, kErased, kErased, kErased));
    EXPECT_TRUE(rig.Logged("Not enough reserved blocks with FTL in partition 6 on DUT2 \n"));
    EXPECT_TRUE(rig.Logged("Not enough free blocks with FTL in partition 6 on DUT2 \n"));
    EXPECT_FALSE(rig.Logged("Not enough blocks"));
}

}  // namespace
}  // namespace nandgang::test
