// The partitioned schemes that write nothing but the image: those with SMP settings, with built-in tables, and
// with boot code and a file system.
#include "qmp_settings.h"
#include "sim/Host.h"

namespace nandgang::test {
namespace {

constexpr u32 kPages = 64;
const ByteVector kBlankBlock(kDefaultDevice.BlockBytes(), 0xFF);

// The entries are in blocks, the settings in pages; the last page of each length is left out.
std::vector<Setting> SmpSettings(const std::vector<QmpEntry>& entries) {
    std::vector<QmpEntry> in_pages;
    for (const auto& [start, end, length] : entries) {
        in_pages.push_back({start * kPages, end * kPages + kPages - 1, length * kPages - 1});
    }
    std::vector<Setting> settings = QmpSettings(in_pages, "SMP");
    settings.emplace_back("SMP Partition Number", static_cast<u32>(entries.size()));
    return settings;
}

std::vector<Setting> FixedStartSettings(const std::vector<QmpEntry>& entries) {
    std::vector<Setting> settings = QmpSettings(entries, "SMP");
    for (u32 number = 1; number <= 16; ++number) {
        settings.emplace_back("SMP Partition " + std::to_string(number) + " Fixed", 0);
    }
    settings.emplace_back("Fix Partition Start Block", 1);
    return settings;
}

std::vector<Setting> Efs(u32 boot_size, u32 image_start, u32 device_start) {
    return {{"EFS: Boot/Code Partition Size", boot_size},
            {"EFS: Image Start block", image_start},
            {"EFS: Device Start block", device_start}};
}

std::vector<Setting> Palm(u32 boot_reserve, u32 tokens_reserve, u32 tokens_start, u32 os_start) {
    return {{"PMP: BootCode Parition MaxBB", boot_reserve},
            {"PMP: Tokens Parition MaxBB", tokens_reserve},
            {"PMP: Tokens Parition Physical Block starts", tokens_start},
            {"PMP: OS Image Parition Physical Block starts", os_start}};
}

const std::vector<QmpEntry> kSmpPartitions{{0, 3, 2}, {5, 8, 2}};

TEST(QualcommBase, EveryRecordSkipsPlainly) {
    const std::pair<u32, std::string> records[] = {{scheme::BBMgr_Qualcomm, "BBMgr_Qualcomm"},
                                                   {scheme::BBMgr_Qualcomm_V2, "BBMgr_Qualcomm_V2"},
                                                   {scheme::BBMgr_Qualcomm6280, "BBMgr_Qualcomm6280"},
                                                   {scheme::BBMgr_Qualcomm6250, "BBMgr_Qualcomm6250"},
                                                   {scheme::BBMgr_Qualcomm6550, "BBMgr_Qualcomm6550"}};
    for (const auto& [id, name] : records) {
        SCOPED_TRACE(name);
        SchemeRig rig(id);
        if (name == "BBMgr_Qualcomm6550") rig.Registration(name);
        ASSERT_TRUE(rig.Pattern(3).Socket(4, {1}).Socket(3, {2, 3}).Run());
        EXPECT_THAT(rig.Layout(4, 0, 4), ElementsAre(0, kBad, 1, 2, kErased));
        EXPECT_THAT(rig.Layout(3, 0, 4), ElementsAre(0, 1, kBad, kBad, 2));
        rig.Unload();
        // BBMgr_Qualcomm6550 shares its id with BBMgr_Qualcomm6250.
        const std::string base =
            id == scheme::BBMgr_Qualcomm6280 || id == scheme::BBMgr_Qualcomm6250 ? "BBMgr_Qualcomm: dtor\n" : "";
        EXPECT_TRUE(rig.Debugged(name + ": dtor\n" + base + "BBMgr_Skip: dtor\nBadBlockMgr: dtor\n"));
    }
}

TEST(SevenPartitionSkip, IsListedButDoesNotRun) {
    SchemeRig rig(scheme::BBMgr_7_Patition_Skip);
    EXPECT_TRUE(rig.Registration("BBMgr_7_Patition_Skip").EndsInError(553, "not supported"));
    EXPECT_TRUE(rig.Logged("Bad blocking scheme = 7 partition skip"));
}

TEST(SmpSchemes, EachPartitionSkipsItsOwnBadBlocksAndTheRestIsDeselected) {
    for (u32 id : {scheme::BBMgr_Skip_Partition, scheme::BBMgr_SMP_FixedStart}) {
        SCOPED_TRACE(id);
        SchemeRig rig(
            id, id == scheme::BBMgr_Skip_Partition ? SmpSettings(kSmpPartitions) : FixedStartSettings(kSmpPartitions));
        EXPECT_FALSE(rig.Pattern(11).Socket(4, {1, 2, 4}).Socket(3, {5, 7}).Socket(2, {5, 6, 8}).Run());
        EXPECT_TRUE(rig.Passed(4) && rig.Passed(3) && !rig.Passed(2));
        EXPECT_TRUE(rig.Logged("Not enough blocks in partition 1 on DUT2 \n"));
        EXPECT_GT(rig.GetHost().Log().selection_commits, 0U);
        EXPECT_THAT(rig.Layout(4, 0, 9), ElementsAre(0, kBad, kBad, 1, kBad, 5, 6, kErased, kErased, kErased));
        EXPECT_THAT(rig.Layout(3, 0, 9), ElementsAre(0, 1, kErased, kErased, kErased, kBad, 5, kBad, 6, kErased));

        ASSERT_TRUE(rig.ReadBack(3, 11));
        EXPECT_EQ(rig.ReadBackBlock(6), 6);
        EXPECT_EQ(rig.ReadBackBlock(4), kErased) << "a block between the partitions is passed over";
    }
}

TEST(SmpSchemes, TakesTwentyEightPartitions) {
    SchemeRig rig(scheme::BBMgr_Skip_Partition, {{"SMP Partition Number", 28}});
    for (u32 index = 0; index < 28; ++index) {
        const std::string name = "SMP Partition " + std::to_string(index + 1);
        rig.Set(
            {{name + " Start", 2 * index * kPages}, {name + " End", (2 * index + 1) * kPages}, {name + " Length", 1}});
    }
    ASSERT_TRUE(rig.Pattern(60).Select({{52, 59}}).Socket(4, {54}).Run());
    EXPECT_THAT(rig.Layout(4, 52, 56), ElementsAre(52, kErased, kBad, 54, kErased));
}

TEST(SmpSchemes, OmapFillsTheFirstPartitionWithTheFirstBlock) {
    SchemeRig rig(scheme::BBMgr_Skip_Partition_OMAP_boot, SmpSettings(kSmpPartitions));
    EXPECT_FALSE(
        rig.Pattern(11).Select({{3, 10}}).RangeBlocks(1).Socket(4, {1}).Socket(3, {5}).Socket(2, {1, 3}).Run());
    EXPECT_TRUE(rig.Passed(4) && rig.Passed(3));
    EXPECT_TRUE(rig.Logged("Not enough blocks in partition 0 on DUT2 \n"));
    EXPECT_THAT(rig.Layout(4, 0, 7), ElementsAre(0, kBad, 0, 0, kErased, 5, 6, kErased));
    EXPECT_THAT(rig.Layout(3, 0, 7), ElementsAre(0, 0, 0, kErased, kErased, kBad, 5, 6));
}

TEST(SmpSchemes, NoOmapProgramsTheFirstPartitionToItsEndAndNeverBeyond) {
    SchemeRig rig(scheme::BBMgr_Skip_Partition_NO_OMAP_boot, SmpSettings({{0, 3, 2}, {4, 7, 2}}));
    rig.Pattern(10).Patch(3, 0, 0, kBlankBlock);
    EXPECT_FALSE(rig.Socket(4, {1}).Socket(3, {4}).Socket(2, {1, 2}).Run());
    EXPECT_TRUE(rig.Passed(4) && rig.Passed(3));
    EXPECT_EQ(rig.Verdict(2), "fail (program, block 2, page 0)");
    EXPECT_THAT(rig.Layout(4, 0, 6), ElementsAre(0, kBad, 1, 2, 4, 5, kErased));
    EXPECT_THAT(rig.Layout(3, 0, 7), ElementsAre(0, 1, 2, kErased, kBad, 4, 5, kErased));
    EXPECT_THAT(rig.Chip(4).Overwrites(), IsEmpty());
}

TEST(SmpSchemes, FixedStartFailsDevicesByItsOwnRules) {
    const struct {
        std::vector<Setting> changes;
        std::vector<u32> bad_blocks;
        const char* text;
    } cases[] = {
        {{{"Fix Partition Start Block", 0}}, {5}, "Partition Start Block 1 is bad on DUT3 \n"},
        {{{"SMP Partition 2 Fixed", 1}}, {8}, "Fixed Partition 1 has bad on DUT3 \n"},
        {{{"SMP Partition 1 End", 8}}, {1, 2, 3, 4}, "Not enough blocks in partition 0 on DUT3 \n"},
    };
    for (const auto& [changes, bad_blocks, text] : cases) {
        SchemeRig rig(scheme::BBMgr_SMP_FixedStart, FixedStartSettings(kSmpPartitions));
        EXPECT_FALSE(rig.Set(changes).Socket(4, {1}).Socket(3, bad_blocks).PowerUp());
        EXPECT_THAT(rig.FailedSockets(), ElementsAre(3)) << text;
        EXPECT_TRUE(rig.Logged(text)) << text;
    }
}

TEST(SkipPartitionMarks, ABlockWithOneMarkedByteIsGoodWhereTheSchemeAsksForTwo) {
    const struct {
        u32 id;
        std::vector<Setting> settings;
        Geometry geometry;
        bool bad;
    } cases[] = {
        {scheme::BBMgr_QualcommEFS, Efs(4, 8, 10), kDefaultDevice, true},
        {scheme::BBMgr_QualcommEFS_BBMark, Efs(4, 8, 10), kDefaultDevice, false},
        {scheme::BBMgr_SMP_FixedStart, FixedStartSettings(kSmpPartitions), kDefaultDevice, true},
        {scheme::BBMgr_SMP_FixedStart, FixedStartSettings(kSmpPartitions), kSmallPage16, false},
        {scheme::BBMgr_Skip_Partition, SmpSettings(kSmpPartitions), kDefaultDevice, true},
        {scheme::BBMgr_Skip_Partition, SmpSettings(kSmpPartitions), kSmallPage16, false},
        {scheme::BBMgr_Skip_Partition_NO_OMAP_boot, SmpSettings(kSmpPartitions), kSmallPage16, true},
    };
    for (const auto& [id, settings, geometry, bad] : cases) {
        SchemeRig rig(id, settings, geometry);
        rig.Socket(4).Chip(4).SetByte(1, 0, geometry.main_bytes, 0);
        ASSERT_TRUE(rig.PowerUp());
        EXPECT_EQ(rig.Logged("Skt4 bad blocks= < 1> 1,"), bad) << id << " on " << geometry.main_bytes;
    }
}

TEST(SkipPartitionSettings, AreRefusedWhenUnsound) {
    const std::vector<Setting> smp = SmpSettings(kSmpPartitions);
    const std::vector<Setting> fixed = FixedStartSettings(kSmpPartitions);
    const std::vector<u32> efs{9, 15, 43, 56, 69, 97};
    const struct {
        std::vector<u32> ids;
        std::vector<Setting> settings;
        std::vector<Setting> changes;
        const char* text;
    } cases[] = {
        {{66}, smp, {{"SMP Partition Number", 29}}, "must be 1 to 28"},
        {{120, 149}, smp, {{"SMP Partition Number", 17}}, "must be 1 to 16"},
        {{66}, smp, {{"SMP Partition Number", 0}}, "must be 1 to"},
        {{66, 120, 149}, smp, {{"SMP Partition 2 Length", 4 * kPages + 1}}, "length exceeds"},
        {{66, 120, 149}, smp, {{"SMP Partition 2 End", 2048 * kPages}}, "Partition End Address exceeds device size."},
        {{66, 120, 149}, smp, {{"SMP Partition 2 Start", 3 * kPages}}, "Partition overlap."},
        {{66}, smp, {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 63}}, "offset 63"},
        {{117}, FixedStartSettings({{}, {5, 8, 2}}), {}, "Partition 1 is not used"},
        {{117}, FixedStartSettings({{0, 3, 2}, {}, {5, 8, 2}}), {}, "Partition 2 is not used"},
        {{117}, fixed, {{"SMP Partition 2 Start", 1}}, "Partition overlap."},
        {{93}, {}, {}, "Missed Special Feature 'PMP: BootCode Parition MaxBB'"},
        {{93}, Palm(6, 2, 5, 11), {}, "ERROR: m_dwBootCodeMaxBB>m_dwTokensPhyStartBlock"},
        {{93}, Palm(2, 6, 5, 11), {}, "ERROR: m_dwTokensMaxBB>="},
        {{93}, Palm(2, 2, 5, 4), {}, "ERROR: m_dwTokensMaxBB>="},
        {{93}, Palm(2, 2, 5, 2048), {}, "exceeds device size"},
        {efs, Efs(100, 600, 500), {}, "Device FS start is less than the Image FS start."},
        {efs, Efs(100, 2049, 2049), {}, "exceeds device size"},
        {efs, Efs(2049, 100, 3000), {}, "exceeds device size"},
        {efs, Efs(101, 100, 100), {}, "overlaps"},
        {{97}, Efs(10, 20, 63), {}, "within the first 64 blocks"},
    };
    for (const auto& [ids, settings, changes, text] : cases) {
        for (u32 id : ids) EXPECT_TRUE(SchemeRig(id, settings).Set(changes).EndsInError(553, text)) << id;
    }
}

TEST(FixedPartitions, EachStartsAfresh) {
    const struct {
        u32 id;
        Geometry geometry;
        std::vector<u32> starts;
    } cases[] = {
        {scheme::BBMgr_Skip_ArtistaNet, kDefaultDevice, {16, 144, 304, 368, 528, 912}},
        {scheme::BBMgr_Skip_Danube, kDefaultDevice, {128, 1088}},
        {scheme::BBMgr_Skip_PNX5100, kDefaultDevice, {80, 182, 256, 384, 512, 640}},
        {scheme::BBMgr_Skip_PNX5100, WithBlocks(kDefaultDevice, 1024), {24, 48, 128, 208, 256, 288}},
        {scheme::BBMgr_Skip_PNX5100, kSmallPage8, {128, 256, 384, 1024, 1408, 1664}},
    };
    for (const auto& [id, geometry, starts] : cases) {
        std::vector<sim::BlockRange> selected;
        std::vector<u32> before_starts;
        for (u32 start : starts) {
            selected.insert(selected.end(), {{start - 2, start - 2}, {start, start}});
            before_starts.push_back(start - 2);
        }
        SchemeRig rig(id, {}, geometry);
        ASSERT_TRUE(
            rig.Pattern(geometry.blocks).Select(selected).Socket(4, before_starts).Socket(3, {starts[0]}).Run());
        for (u32 start : starts) {
            EXPECT_THAT(rig.Layout(4, start - 2, start + 1), ElementsAre(kBad, start - 2, start, kErased)) << id;
            EXPECT_THAT(rig.PlacesOf(3, start), ElementsAre(start == starts[0] ? start + 1 : start)) << id;
        }
    }
}

// A device that would lose data fails before anything is written to it.
TEST(FixedPartitions, ABlockThatIsPushedOutMustBeBlank) {
    SchemeRig rig(scheme::BBMgr_Skip_ArtistaNet);
    rig.Pattern(17).Patch(15, 0, 0, kBlankBlock).Select({{13, 16}});
    EXPECT_FALSE(rig.Socket(4, {1}).Socket(3, {15}).Socket(2, {1, 15}).Run());
    EXPECT_TRUE(rig.Passed(4) && rig.Passed(3));
    EXPECT_EQ(rig.Verdict(2), "fail (read, block 0, page 0)");
    EXPECT_THAT(rig.WrittenBlocks(2), IsEmpty());
    EXPECT_THAT(rig.Events(), testing::Contains(HasSubstr("has no good block left")).Times(1));
    EXPECT_TRUE(
        rig.Logged("Skt2 has no good block left for image block 14, which holds data: its bad blocks push it "
                   "out of its area"));
    EXPECT_THAT(rig.Layout(4, 14, 16), ElementsAre(13, 14, 16));
    EXPECT_THAT(rig.Layout(3, 14, 16), ElementsAre(14, kBad, 16));
    EXPECT_THAT(rig.Chip(4).Overwrites(), IsEmpty());
}

TEST(FixedPartitions, OnlyArtistaNetStopsShortOfTheDevicesEnd) {
    for (u32 id : {scheme::BBMgr_Skip_ArtistaNet, scheme::BBMgr_Skip_Danube, scheme::BBMgr_Skip_PNX5100}) {
        SchemeRig rig(id);
        ASSERT_TRUE(rig.Pattern(2048).Select({{2007, 2008}}).Run());
        EXPECT_THAT(rig.Layout(4, 2007, 2008), ElementsAre(2007, id == scheme::BBMgr_Skip_ArtistaNet ? kErased : 2008))
            << id;
    }
}

TEST(FixedPartitions, RefuseDevicesThatTheyHaveNoTableFor) {
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_Skip_PNX5100, {}, WithBlocks(kSmallPage8, 512))
                    .EndsInError(553, "THIS SIZE is NOT supported, yet"));
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_Skip_PNX5100, {}, WithBlocks(kDefaultDevice, 4096))
                    .EndsInError(553, "THIS LARGE PAGE SIZE"));
    EXPECT_TRUE(
        SchemeRig(scheme::BBMgr_Skip_PNX5100, {}, kLargePage16).EndsInError(553, "Other PAGE SIZE is NOT supported"));
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_Skip_Danube, {}, WithBlocks(kDefaultDevice, 1024))
                    .EndsInError(32, "endPart<m_dev_blocks"));
}

TEST(NPartitionSkip, DropsPaddingOnAllSocketsButOnlyForThoseDevices) {
    SchemeRig rig(scheme::BBMgr_Npartition_Skip);
    rig.Pattern(19).Select({{0, 0}, {13, 17}}).RangeBlocks(1);
    ASSERT_TRUE(rig.Socket(4, {2}).Socket(3, {16}).Run());
    EXPECT_EQ(rig.BlockAt(4, 0), 1);
    EXPECT_THAT(rig.Layout(4, 13, 18), ElementsAre(kErased, 14, 15, 17, 18, kErased));
    EXPECT_THAT(rig.Layout(3, 13, 18), ElementsAre(14, 15, kErased, kBad, 17, 18));
    EXPECT_TRUE(rig.Run()) << "block 15 of socket 4 holds data, and must be erased again";

    ASSERT_TRUE(rig.EmptySockets().Socket(4).Run());
    EXPECT_THAT(rig.Layout(4, 13, 16), ElementsAre(14, 15, 16, 17));
    EXPECT_FALSE(rig.IsSelected(63)) << "the host never selected this padding block";
}

TEST(NPartitionSkip, TakesNoneFromAFailedDevice) {
    SchemeRig rig(scheme::BBMgr_Npartition_Skip);
    EXPECT_FALSE(rig.Pattern(17).Select({{15, 15}}).Socket(4).Socket(3, {0}).Run());
    EXPECT_TRUE(rig.Logged("Both blocks for map table are bad on DUT2"));
    EXPECT_EQ(rig.BlockAt(4, 15), 16);
}

// Socket 4 has bad blocks 1 and 16, socket 3 has 2, 13 and 17: logical blocks 14 and 15 do not fit in the first
// partition of socket 3, and are padding on both.
TEST(NPartitionSkip, ReadsEachBlockBackWhereProgramTookItFrom) {
    SchemeRig rig = SchemeRig::FromExample(scheme::BBMgr_Npartition_Skip);
    ASSERT_TRUE(rig.Run());
    ASSERT_TRUE(rig.ReadBack(4, 21, true));
    std::vector<int> expected{kErased, 1, 2, 3};
    expected.resize(13, kErased);
    expected.insert(expected.end(), {13, 14, kErased, kErased, 17, 18, 19, kErased});
    std::vector<int> read;
    for (u32 block = 0; block < 21; ++block) read.push_back(rig.ReadBackBlock(block));
    EXPECT_THAT(read, ElementsAreArray(expected));
}

TEST(PalmPartitions, TheReservesAbsorbTheBadBlocks) {
    SchemeRig rig(scheme::BBMgr_Palm_MultiPartition, Palm(2, 1, 4, 7));
    EXPECT_FALSE(rig.Pattern(9).Socket(4, {1, 2, 5}).Socket(3, {4, 8}).Socket(2, {4, 5}).Socket(1, {1, 2, 4}).Run());
    EXPECT_TRUE(rig.Passed(4) && rig.Passed(3));
    EXPECT_THAT(rig.Layout(4, 0, 9), ElementsAre(0, kBad, kBad, 1, 4, kBad, 5, 7, 8, kErased));
    EXPECT_THAT(rig.Layout(3, 0, 9), ElementsAre(0, 1, kErased, kErased, kBad, 4, 5, 7, kBad, 8));
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(1, 2));
    EXPECT_TRUE(rig.Logged("There are too many bad blocks#2 in tokens partition on DUT2 \n"));
    EXPECT_TRUE(rig.Logged("There are too many bad blocks#3 in bootcode partition on DUT3 \n"));

    ASSERT_TRUE(rig.ReadBack(3, 9));
    EXPECT_EQ(rig.ReadBackBlock(4), 4);
    EXPECT_EQ(rig.ReadBackBlock(6), kErased) << "a reserve block is read from the top of the device";
}

TEST(EfsSchemes, BootCodeAndFileSystemSkipSeparately) {
    for (u32 id : {scheme::BBMgr_QualcommEFS, scheme::BBMgr_Qualcomm6250EFS, scheme::BBMgr_QualcommSkipEFS,
                   scheme::BBMgr_Qualcomm6280EFS, scheme::BBMgr_Qualcomm6550EFS, scheme::BBMgr_QualcommEFS_BBMark}) {
        SCOPED_TRACE(id);
        SchemeRig rig(id, Efs(2, 4, 5));
        if (id == scheme::BBMgr_Qualcomm6550EFS) rig.Registration("BBMgr_Qualcomm6550EFS");
        ASSERT_TRUE(rig.Pattern(6).Socket(4, {1, 2, 3}).Socket(3, {6}).Run());
        EXPECT_THAT(rig.Layout(4, 0, 7), ElementsAre(0, kBad, kBad, kBad, 1, 4, 5, kErased));
        EXPECT_THAT(rig.Layout(3, 0, 7), ElementsAre(0, 1, kErased, kErased, kErased, 4, kBad, 5));
        EXPECT_TRUE(rig.IsSelectedForErase(3)) << "on another device this block may hold boot code";
        ASSERT_TRUE(rig.ReadBack(4, 6));
        EXPECT_EQ(rig.ReadBackBlock(3), kErased);
        EXPECT_EQ(rig.ReadBackBlock(5), 5);
    }
}

TEST(EfsSchemes, EachHasItsOwnLimits) {
    const std::string start_bad = "Device FS Start block is bad on DUT 4.";
    const std::string too_small = "Reserved block array too small, need:4 blocks on DUT";
    const std::string no_padding = "before the FS start on the device need:3 blocks of padding on DUT2 \n";
    const struct {
        u32 id;
        std::vector<u32> failed;
        std::vector<std::string> texts;
    } cases[] = {
        {scheme::BBMgr_QualcommEFS, {2, 4}, {start_bad, no_padding}},
        {scheme::BBMgr_QualcommEFS_BBMark, {2, 4}, {start_bad, no_padding}},
        {scheme::BBMgr_Qualcomm6250EFS, {2, 3}, {too_small + "3", too_small + "2"}},
        {scheme::BBMgr_Qualcomm6280EFS, {2, 3}, {too_small + "3", too_small + "2"}},
        {scheme::BBMgr_QualcommSkipEFS, {2}, {no_padding}},
        {scheme::BBMgr_Qualcomm6550EFS, {2}, {no_padding}},
        {scheme::BBMgr_SB120, {2, 3, 4}, {start_bad, too_small + "3"}},
    };
    for (const auto& [id, failed, texts] : cases) {
        SchemeRig rig(id, Efs(97, 98, 100));
        if (id == scheme::BBMgr_Qualcomm6550EFS) rig.Registration("BBMgr_Qualcomm6550EFS");
        rig.Socket(4, {100}).Socket(3, BlockRun(101, 4)).Socket(2, BlockRun(96, 4)).Socket(1, BlockRun(97, 3));
        EXPECT_FALSE(rig.PowerUp());
        EXPECT_EQ(rig.FailedSockets(), failed) << id;
        for (const std::string& text : texts) EXPECT_TRUE(rig.Logged(text)) << id << ": " << text;
    }
}

TEST(EfsSchemes, TheDefaultsLeaveAGapFrom900To1022) {
    SchemeRig rig(scheme::BBMgr_QualcommEFS);
    ASSERT_TRUE(rig.Pattern(1024).Select({{899, 1023}}).Run());
    EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(899, 1023));
}

TEST(EfsSchemes, DataBeyondTheDeviceFailsIt) {
    SchemeRig rig(scheme::BBMgr_QualcommEFS, Efs(1, 2, 2045));
    EXPECT_FALSE(rig.Pattern(5).Select({{0, 8}}).Socket(4).Socket(3, {2046}).Run());
    EXPECT_TRUE(rig.Passed(4));
    EXPECT_THAT(rig.Layout(4, 2045, 2047), ElementsAre(2, 3, 4));
    EXPECT_EQ(rig.Verdict(3), "fail (program, block 4, page 0)");
}

TEST(EfsSchemes, Sb120KeepsTheFirst64BlocksApart) {
    SchemeRig rig(scheme::BBMgr_SB120, Efs(66, 72, 74));
    rig.Pattern(73).Select({{58, 72}});
    EXPECT_FALSE(rig.Socket(4, {10, 64}).Socket(3, BlockRun(1, 5)).Socket(2, {1, 2, 3, 4, 5, 64}).Run());
    EXPECT_TRUE(rig.Passed(4) && rig.Passed(3));
    EXPECT_TRUE(rig.Logged("need:8 blocks of padding on DUT2 \n"));
    EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(59, 65, 66, 74));
    EXPECT_THAT(rig.Layout(3, 62, 66), ElementsAre(kErased, 58, 64, 65, kErased));
}

}  // namespace
}  // namespace nandgang::test
