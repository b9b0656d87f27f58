// The partitioned schemes that complete pages of the image for each device: NXP TV520, ICERA and TrueFFS.
#include "ecc/icera_ecc.h"
#include "qmp_settings.h"
#include "support/expected_pages.h"

namespace nandgang::test {
namespace {

// A page as a little-endian target sees it.
ByteVector InTargetOrder(ByteVector page, const Geometry& geometry) {
    // Groups of one byte on an 8-bit bus leave the page as it is; on 16 bits each pair is swapped.
    // A second call restores the page, so it converts either way.
    return Reversed(std::move(page), geometry.bus_bits / 8);
}

// A job of its own on the same chips. Their factory marks are wiped, so that only the tables know the bad blocks.
void DetectFromTables(SchemeRig& rig, u32 detection, const std::map<u32, std::vector<u32>>& bad_blocks) {
    for (const auto& [socket, blocks] : bad_blocks) rig.WipeMarks(socket, blocks);
    // The setting stays on the rig, so later runs in the same test also detect this way until it
    // is set again.
    rig.Set("bad block detection", detection);
}

// Partition 1 is blocks 10 to 79, with a file of 64 blocks and its header in block 74; partition 4 is 85 to 87.
constexpr u32 kFileStart = 10;
constexpr u32 kFileBlocks = 64;
constexpr u32 kHeader = 74;
// The header's entries hold byte addresses that count main bytes only, so dividing by this gives
// the device block.
constexpr u32 kBlockMainBytes = 512 * 32;

// Each partition and file field is first set to an unused value, then partitions 1 and 4 and a
// single file are filled in. Tests change individual settings after this call, which would
// otherwise overwrite them.
void SetUpNxp(SchemeRig& rig) {
    for (u32 number = 1; number <= 8; ++number) {
        const std::string name = "NXP Partition " + std::to_string(number);
        rig.Set({{name + " Start", 0}, {name + " End", 0}, {name + " Type", kUnused}});
        for (u32 file = 1; file <= 16; ++file) {
            for (const char* field : {" Start", " End", " Header"}) {
                rig.Set(name + " File " + std::to_string(file) + field, 0);
            }
        }
    }
    rig.Set({{"NXP Partition 1 Start", 10}, {"NXP Partition 1 End", 79}, {"NXP Partition 1 Type", 0}});
    rig.Set({{"NXP Partition 4 Start", 85}, {"NXP Partition 4 End", 87}, {"NXP Partition 4 Type", 0}});
    rig.Set({{"NXP Partition 1 File 2 Start", kFileStart},
             {"NXP Partition 1 File 2 End", kFileStart + kFileBlocks - 1},
             {"NXP Partition 1 File 2 Header", kHeader}});

    // The last block of each partition is blank, so one bad block per partition can push it out
    // without losing data. A second one pushes out a block that holds data.
    const ByteVector blank(kSmallPage8.BlockBytes(), 0xFF);
    rig.Pattern(90).Patch(79, 0, 0, blank).Patch(87, 0, 0, blank);
    // Page 1 starts from a zeroed main area and distinct spare bytes, so the test can tell which
    // spare bytes the codes replace and which are kept.
    rig.Patch(kHeader, 1, 0, Join({ByteVector(512), Hex("10 11 12 13 14 FF 16 17 18 19 1A 1B 1C 1D 1E 1F")}));
    for (u32 entry = 0; entry < kFileBlocks; ++entry) {
        // A page has 16 bytes ahead of its entries and room for (512 - 16) / 8 = 62 of them.
        // Entries 62 and 63 of the 64-block file therefore go to page 2, again from byte 16.
        rig.Patch(kHeader, 1 + entry / 62, 16 + entry % 62 * 8,
                  Join({Le32({(kFileStart + entry) * kBlockMainBytes}), Le16({entry + 1, 0xBBAA})}));
    }
}

TEST(NxpTv520, EachHeaderLeadsToTheFilesBlocksOnItsDevice) {
    SchemeRig rig(scheme::BBMgr_NXP_TV520, {}, kSmallPage8);
    SetUpNxp(rig);
    // Each device has one bad block below the header, 11 or 72, so on both the header moves from
    // block 74 to 75. The loop relies on that when it reads from kHeader + 1.
    ASSERT_TRUE(rig.RangeBlocks(1).Socket(4, {11}).Socket(3, {72, 85}).Run());
    for (u32 socket : {4, 3}) {
        for (u32 entry = 0; entry < kFileBlocks; ++entry) {
            const ByteVector fields = rig.Read(socket, kHeader + 1, 1 + entry / 62, 16 + entry % 62 * 8, 8);
            // The address must lead to the block where the file's data really went. With block 11
            // bad, entry 1 has to point to block 12, which holds image block 11.
            EXPECT_EQ(rig.BlockAt(socket, LoadLe32(fields) / kBlockMainBytes), kFileStart + entry);
            EXPECT_EQ(Slice(fields, 4, 4), Le16({entry + 1, 0xBBAA}));
        }
    }
    // Worked out bit by bit from the definition of the code.
    EXPECT_EQ(rig.Spare(4, kHeader + 1, 1), Hex("AB 9B 55 66 14 FF 16 F3 18 19 1A 1B 1C 1D 9A AA"));

    EXPECT_THAT(rig.Layout(4, 0, 2), ElementsAre(0, kErased, kErased));
    // Image blocks 75 to 78 are in partition 1 but in no file, and leave no trace here. Partition
    // 4 lists no file, and its blocks 85 and 86 are written below.
    EXPECT_THAT(rig.Layout(4, 76, 84), Each(kErased));
    EXPECT_THAT(rig.Layout(3, 85, 88), ElementsAre(kBad, 85, 86, kErased));
    EXPECT_THAT(rig.Chip(3).Overwrites(), IsEmpty());

    // Block 78 is behind the file and its header, so nothing the header describes moves and the
    // page must match the image down to its spare bytes.
    ASSERT_TRUE(rig.EmptySockets().Socket(4, {78}).Run());
    EXPECT_THAT(rig.Page(4, kHeader, 1), SamePage(rig.ImagePage(kHeader, 1)))
        << "a file that stays keeps its header and codes";
}

TEST(NxpTv520, DataThatIsPushedOutOfItsPartitionFailsTheDevice) {
    SchemeRig rig(scheme::BBMgr_NXP_TV520, {}, kSmallPage8);
    SetUpNxp(rig);
    // With 85 and 87 bad, partition 4 has one good block for images 85 and 86. Image 87 is blank
    // and could be dropped, but 86 cannot.
    EXPECT_FALSE(rig.Select({{85, 87}}).Socket(4).Socket(3, {85, 87}).Run());
    EXPECT_TRUE(rig.Passed(4));
    EXPECT_EQ(rig.Verdict(3), "fail (read, block 0, page 0)");
    EXPECT_TRUE(
        rig.Logged("Skt3 has no good block left for image block 86, which holds data: its bad blocks push it "
                   "out of its area"));
    EXPECT_THAT(rig.WrittenBlocks(3), IsEmpty()) << "the device fails before anything is written to it";
}

TEST(NxpTv520, RefusesWhatItCannotServe) {
    // Each case changes the valid setup in one respect. The file end at 10 + 31 * 62 gives 1923
    // blocks, one more than fit in the 31 pages behind page 0 at 62 entries each. Partition ends
    // are inclusive, so a start at 79 overlaps partition 1.
    const struct {
        std::vector<Setting> changes;
        const char* text;
        Geometry geometry = kSmallPage8;
    } cases[] = {
        {{{"NXP Partition 1 File 2 Header", kHeader + 1}}, "unexpected number or position of bad blocks"},
        {{{"NXP Partition 3 File 16 Header", 4096}}, "NXP Partition 3 File 16 exceeds device size."},
        {{{"NXP Partition 1 File 2 End", 4096}}, "exceeds device size."},
        {{{"NXP Partition 1 File 2 End", kFileStart + 31 * 62}}, "more blocks than its header can list"},
        {{{"NXP Partition 4 End", 4097}}, "Partition End Address exceeds device size."},
        {{{"NXP Partition 4 Start", 79}}, "Partition overlap."},
        {{}, "512 + 16", kDefaultDevice},
    };
    for (const auto& [changes, text, geometry] : cases) {
        SchemeRig rig(scheme::BBMgr_NXP_TV520, {}, geometry);
        SetUpNxp(rig);
        EXPECT_TRUE(rig.Set(changes).Socket(4, {11}).EndsInError(553, text));
        EXPECT_THAT(rig.WrittenBlocks(4), IsEmpty());
    }
}

// A code covers 528 consecutive bytes of the raw page, not a 512-byte sector. On a 2112-byte page
// the fourth range is bytes 1584 to 2111 and takes in the whole spare area, where the codes
// themselves are stored.
ByteVector WithIceraCodes(ByteVector page, u32 main_bytes) {
    for (u32 chunk = 0; chunk < page.size() / 528; ++chunk) {
        const u32 at = main_bytes + 16 * chunk + 8;
        // The last range contains its own code field, which must count as zero. It also contains
        // the earlier codes, so the chunks have to be done in ascending order.
        StoreLe16(page, at, 0);
        StoreLe16(page, at, LoadLe16(mphalnand_ECCCalculate(EccBlockAt<528>(page, 528 * chunk))));
    }
    return page;
}

// The first partition fills blocks 16 and 17 and has 18 as its one spare block, because the second
// starts at 19.
const std::vector<Setting> kTwoFileSystems{{"ICERA: Filesystem 1st Partition Blocks", 2},
                                           {"ICERA: Filesystem 2nd Partition Start Block", 19},
                                           {"ICERA: Filesystem 2nd Partition Blocks", 1}};

TEST(Icera, HeadersDescribeTheirOwnDevice) {
    for (const Geometry& geometry : {kDefaultDevice, kLargePage16, WithBlocks(kSmallPage8, 2048)}) {
        SCOPED_TRACE(testing::Message() << geometry.main_bytes << " bytes on " << geometry.bus_bits << " bits");
        ByteVector counting;
        for (u8 byte = 0; byte < 64; ++byte) counting.push_back(byte);
        SchemeRig rig(scheme::BBMgr_ICERA, kTwoFileSystems, geometry);
        // Headers 2 and 3 get the same 64 bytes, so their checksums differ only through the block
        // number and the places of the boot copies filled in for each device.
        rig.Pattern(22).Patch(2, 0, 0, counting).Patch(3, 0, 0, counting);
        ASSERT_TRUE(rig.Socket(4, {5, 16, 2047}).Socket(3, {19}).Run());
        EXPECT_THAT(rig.Layout(4, 4, 9), ElementsAre(4, kBad, 5, 6, 7, kErased));
        EXPECT_THAT(rig.Layout(4, 15, 20), ElementsAre(kErased, kBad, 16, 17, 19, kErased));
        EXPECT_THAT(rig.Layout(3, 16, 21), ElementsAre(16, 17, kErased, kBad, 19, kErased));

        // Builds the header from the image page: checksum, then 2048, the header's own block and
        // the places of the boot copies from byte 16. The codes are added last because they cover
        // these fields.
        const auto expect_description = [&](u32 socket, u32 block, u32 checksum, const ByteVector& boot_copies) {
            ByteVector page = rig.ImagePage(block, 0);
            StoreLe32(page, 0, checksum);
            std::ranges::copy(Join({Le32({2048, block}), boot_copies}), page.begin() + 16);
            EXPECT_THAT(InTargetOrder(rig.Page(socket, block, 0), geometry),
                        SamePage(WithIceraCodes(page, geometry.main_bytes)));
        };
        // Block 5 is bad, so the four boot copies that start at block 4 lie in 4, 6, 7 and 8.
        expect_description(4, 2, 0xFFFFDB84, Le32({4, 6, 7, 8}));
        expect_description(3, 3, 0xFFFFDD84, Le32({4, 5, 6, 7}));

        // One bit per block, lowest bit first, set for a bad block: 5 is 0x20 in byte 0, 16 is
        // 0x01 in byte 2 and 2047 is 0x80 in byte 255.
        ByteVector bitmap = Join({Hex("20 00 01"), ByteVector(geometry.main_bytes - 3)});
        bitmap[255] = 0x80;
        bitmap.resize(geometry.PageBytes(), 0xFF);
        EXPECT_THAT(InTargetOrder(rig.Page(4, 0, 1), geometry), SamePage(WithIceraCodes(bitmap, geometry.main_bytes)));
        EXPECT_THAT(rig.Page(4, 1, 2), SamePage(rig.ImagePage(1, 2)));

        DetectFromTables(rig, 1, {{4, {5, 16, 2047}}, {3, {19}}});
        ASSERT_TRUE(rig.Run());
        EXPECT_TRUE(rig.Logged("Skt4 bad blocks= < 3> 5, 16, 2047,"));
        EXPECT_TRUE(rig.Logged("Skt3 bad blocks= < 1> 19,"));
        // Block 5 now reads as erased instead of bad, because its mark was wiped. The data still
        // passes over it, which shows that the bitmap was used.
        EXPECT_THAT(rig.Layout(4, 4, 6), ElementsAre(4, kErased, 5));
    }
}

TEST(Icera, ADamagedBitmapIsNotBelieved) {
    SchemeRig rig(scheme::BBMgr_ICERA);
    ASSERT_TRUE(rig.Socket(4, {5}).Run());
    // Byte 1700 is beyond the 256 bytes that hold the blocks' bits, but inside the range of the
    // fourth code. Damage to this one copy is enough to make detection 1 fail.
    rig.Chip(4).SetByte(3, 1, 1700, 0x01);

    EXPECT_FALSE(rig.Set("bad block detection", 1).PowerUp());
    EXPECT_TRUE(rig.Logged("BB_TableAnalyzeResult ECC mismatch!\n"));
    // The factory marks were not wiped in this test, so block 5 can still be found without the
    // bitmap.
    EXPECT_TRUE(rig.Set("bad block detection", 2).PowerUp());
    EXPECT_TRUE(rig.Logged("Skt4 bad blocks= < 1> 5,"));
}

TEST(Icera, ABadHeaderBlockIsLeftAloneWhereOneIsAllowed) {
    SchemeRig rig(scheme::BBMgr_ICERA, {{"ICERA: Max BB in Header Area", 1}});
    ASSERT_TRUE(rig.Pattern(5).Socket(4, {2}).Socket(3).Run());
    // The copies do not move past the bad block: header 2 is left out and image block 4 stays at
    // 4. kOther stands where a header was completed and no longer equals its image block.
    EXPECT_THAT(rig.Layout(4, 1, 4), ElementsAre(kOther, kBad, kOther, 4));
    EXPECT_THAT(rig.Layout(3, 1, 4), ElementsAre(kOther, kOther, kOther, 4));
}

TEST(Icera, EachAreaHasItsLimit) {
    SchemeRig rig(scheme::BBMgr_ICERA, kTwoFileSystems);
    // The boot area is blocks 4 to 15 and needs four, so it allows eight bad ones. Socket 4 has 8
    // to 15 there and 16 in the file system, each within its limit. Socket 2 has 7 to 15, which is
    // nine.
    EXPECT_FALSE(rig.Socket(4, BlockRun(8, 9)).Socket(3, {3}).Socket(2, BlockRun(7, 9)).Socket(1, {16, 18}).PowerUp());
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(1, 2, 3));
    EXPECT_TRUE(rig.Logged("bad blocks(1) within header copy area on DUT3, only #0 BB allowed\n"));
    EXPECT_TRUE(rig.Logged("bad blocks(9) within boot code copy area on DUT2, only #8 BB allowed\n"));
    EXPECT_TRUE(rig.Logged("bad blocks(2) within FS partition(0) on DUT1, only #1 BB allowed\n"));
}

TEST(Icera, PartitionsWithTheSameStartAreOne) {
    SchemeRig rig(scheme::BBMgr_ICERA, kTwoFileSystems);
    rig.Set({{"ICERA: Filesystem 5th Partition Start Block", 19}, {"ICERA: Filesystem 5th Partition Blocks", 2}});
    // The longer of the two lengths counts, so two blocks are placed from 19 on. Image block 21 is
    // selected but belongs to neither partition and is not written.
    ASSERT_TRUE(rig.Pattern(22).Select({{19, 21}}).Socket(4, {19}).Run());
    EXPECT_THAT(rig.Layout(4, 19, 22), ElementsAre(kBad, 19, 20, kErased));
}

TEST(Icera, RefusesWhatItCannotServe) {
    // Thirteen boot copies from block 4 would reach block 16, where the file system starts. With
    // four copies, 0x40000000 blocks each come to 2^32, which wraps to 0 in 32 bits and must be
    // refused all the same.
    const std::pair<Setting, const char*> cases[] = {
        {{"ICERA: Max BB in Header Area", 3}, "Too many BB allowed in header area!"},
        {{"ICERA: Header Copies", 0}, "Too many BB allowed in header area!"},
        {{"ICERA: Filesystem 1st Partition Blocks", 4}, "FS partition settings overlapped!"},
        {{"ICERA: Filesystem 5th Partition Start Block", 18}, "FS partition settings overlapped!"},
        {{"ICERA: Boot Code Copies", 13}, "Filesystem start block error"},
        {{"ICERA: Boot Code Blocks", 0x40000000}, "Filesystem start block error"},
    };
    for (const auto& [change, text] : cases) {
        EXPECT_TRUE(SchemeRig(scheme::BBMgr_ICERA, kTwoFileSystems).Set({change}).EndsInError(553, text))
            << change.name;
    }
    // 8192 blocks need 1024 bytes of bits, and the page has 512.
    EXPECT_TRUE(
        SchemeRig(scheme::BBMgr_ICERA, {}, WithBlocks(kSmallPage8, 8192)).EndsInError(553, "a bit for every block"));
}

// With quick-mount and spare units, the third partition claims 1006 blocks and the fourth 500.
const std::vector<QmpEntry> kTrueFfsPartitions{
    {0, 9, 4}, {10, 19, 4}, {20, 1099, 1000}, {1100, 2029, 497}, {2030, 2047, 2}};
const std::vector<u32> kBadInSocket4{1, 20, 21, 2047};
const std::vector<u32> kBadInSocket3{1200, 2046};

// Call this before a test's own Set, Patch or Select, since it writes all of them. A caller with
// another geometry must pass the one its rig has, because the place of the table's name depends on
// it.
void SetUpTrueFfs(SchemeRig& rig, const Geometry& geometry = kDefaultDevice,
                  const std::vector<QmpEntry>& partitions = kTrueFfsPartitions) {
    rig.Set(QmpSettings(partitions));
    for (u32 number = 1; number <= 16; ++number) rig.Set("QMP Partition " + std::to_string(number) + " Attribute", 0);
    // Bits 8 to 15 are the spare units and bits 16 to 23 the quick-mount units. Partition 3 so
    // claims 1000 + 4 + 2 = 1006 blocks and partition 4 claims 497 + 2 + 1 = 500.
    rig.Set({{"QMP Partition 3 Attribute", 0x020400}, {"QMP Partition 4 Attribute", 0x010209}});
    rig.Set({{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 10}});
    rig.Pattern(2048).Select({{0, 1}, {10, 10}, {20, 20}, {1100, 1101}, {2045, 2047}});
    // Both tables are kept twice, in pages 0 and 1, and each copy has to carry its name.
    for (u32 page : {0, 1}) {
        rig.Patch(2046, page, 0, Ascii("CNAND"));
        rig.Patch(2047, page, 0, ByteVector(geometry.main_bytes, 0xFF));
        // The offset is the main size in bus words: 2048 on 8 bits, 1024 on 16. In the second case
        // it lies inside the area just filled with 0xFF, so the name must be written after the
        // fill.
        rig.Patch(2047, page, geometry.main_bytes * 8 / geometry.bus_bits, Ascii("BBTABLE"));
    }
}

// Total, virtual, transfer, spare and quick-mount units; first and last unit; first quick-mount unit.
void ExpectRecords(const SchemeRig& rig, u32 socket, const ByteVector& third, const ByteVector& fourth) {
    // Image block 2046 is expected in device block 2045, which holds only if exactly one of blocks
    // 2046 and 2047 is bad. Each record is eight words, at bytes 60 and 116.
    for (u32 page : {0, 1}) {
        ByteVector expected = rig.ImagePage(2046, page);
        std::ranges::copy(third, expected.begin() + 60);
        std::ranges::copy(fourth, expected.begin() + 116);
        EXPECT_THAT(rig.Page(socket, 2045, page), SamePage(expected)) << "socket " << socket;
    }
}

TEST(TrueFfs, PacksPartitionsAndCompletesTheTablesForEachDevice) {
    for (const Geometry& geometry : {kDefaultDevice, kLargePage16}) {
        SCOPED_TRACE(geometry.bus_bits);
        SchemeRig rig(scheme::BBMgr_ORNAND_TrueFFS_MPF, {}, geometry);
        SetUpTrueFfs(rig, geometry);
        // The image's second table copy already has a bit cleared, at byte 100. It must survive,
        // because the device's bad blocks are added to the image's table.
        rig.Patch(2047, 1, 100, {0xFE});
        ASSERT_TRUE(rig.Socket(4, {20, 21, 22}).Socket(3, {1041}).PowerUp()) << "devices that must leave no trace";
        ASSERT_TRUE(rig.Socket(4, kBadInSocket4).Socket(3, kBadInSocket3).Run());

        EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(0, 2, 10, 22, 1042, 1043, 2045, 2046));
        EXPECT_THAT(rig.WrittenBlocks(3), ElementsAre(0, 1, 10, 20, 1041, 1042, 2045, 2047));
        // Partition 4 starts right behind the units of partition 3, not at its image position of
        // 1100. Partition 3 ends at 1041 here.
        EXPECT_EQ(rig.BlockAt(4, 1042), 1100);
        EXPECT_TRUE(rig.Logged("Mapped socket: 4  BB/PP-table blocks to: 2046 2045 "));
        // The total is 1000 + 14 + 4 + 2 = 1020 units. Blocks 20 to 1041 are 1022, less the bad 20
        // and 21. Two quick-mount units follow those in 22 and 23, so the first ordinary unit is
        // 24.
        ExpectRecords(rig, 4, Le32({1020, 1000, 14, 4, 2, 24, 1041, 20}),
                      Le32({1003, 986, 14, 2, 1, 1043, 2044, 1042}));
        ExpectRecords(rig, 3, Le32({1021, 1000, 15, 4, 2, 22, 1040, 20}),
                      Le32({1003, 985, 15, 2, 1, 1042, 2044, 1041}));

        ByteVector table = rig.ImagePage(2047, 1);
        // A cleared bit means bad. 0xFD lacks bit 1 for block 1, 0xCF lacks bits 4 and 5 for
        // blocks 20 and 21, and 0x7F in byte 255 stands for block 2047.
        table[0] = 0xFD;
        table[2] = 0xCF;
        table[255] = 0x7F;
        EXPECT_THAT(InTargetOrder(rig.Page(4, 2046, 1), geometry), SamePage(table));
        EXPECT_THAT(rig.Page(4, 2046, 2), SamePage(rig.ImagePage(2047, 2)));

        DetectFromTables(rig, 1, {{4, kBadInSocket4}, {3, kBadInSocket3}});
        ASSERT_TRUE(rig.Run());
        EXPECT_TRUE(rig.Logged("Skt4 bad blocks= < 4> 1, 20, 21, 2047,"));
        EXPECT_TRUE(rig.Logged("Skt3 bad blocks= < 2> 1200, 2046,"));
        EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(0, 2, 10, 22, 1042, 1043, 2045, 2046));

        EXPECT_FALSE(rig.Socket(3, {5}).PowerUp()) << "the last device in this socket had a table";
        EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));
        EXPECT_TRUE(rig.Logged("Fresh and Reprogram devices are mixed e"));
    }
}

TEST(TrueFfs, ATableThatListsItsOwnBlockIsSparedAtDebugLevelOneOnly) {
    for (u32 level : {0, 1, 2}) {
        SchemeRig rig(scheme::BBMgr_ORNAND_TrueFFS_MPF, {{"Debug Messages in Eventlog", level}});
        SetUpTrueFfs(rig);
        // Block 2047 is good and receives the table, whose first copy then lists 2047 itself as
        // bad.
        ASSERT_TRUE(rig.Patch(2047, 0, 255, {0x7F}).Socket(4, {1}).Run());
        EXPECT_EQ(rig.Logged("  4 2   20 1099 1000    1021    1000     15      4      2     22  1040    20    0 5"),
                  level != 0);
        ASSERT_TRUE(rig.Set("bad block detection", 2).PowerUp());
        // The table's entry for its own block is not counted, so block 1 is the one bad block
        // reported at every level.
        EXPECT_TRUE(rig.Logged("Skt4 bad blocks= < 1> 1,"));
        EXPECT_EQ(rig.IsSelected(2047), level != 1);
        EXPECT_EQ(rig.IsSelectedForErase(2047), level != 1);

        // A new device in the socket has no table to spare, so the block must be programmed again
        // even at level 1.
        ASSERT_TRUE(rig.Socket(4).Run());
        EXPECT_THAT(rig.Read(4, 2047, 0, 2048, 7), SamePage(Ascii("BBTABLE"))) << "a fresh device gets its table";
    }
}

TEST(TrueFfs, BlocksBehindAPartitionsUnitsAreNeverProgrammed) {
    SchemeRig rig(scheme::BBMgr_ORNAND_TrueFFS_MPF);
    SetUpTrueFfs(rig);
    // On socket 4, partition 3 has 1021 units in blocks 20 to 1040. Image block 1050 would be unit
    // 1030, behind them, and device block 1050 belongs to image 1109 of the next partition.
    // Writing both would program the block twice.
    rig.Select({{3, 4}, {1050, 1050}, {1109, 1109}}).Socket(4, {1}).Socket(3, {4});
    const ByteVector blank(kDefaultDevice.BlockBytes(), 0xFF);
    ASSERT_TRUE(rig.Patch(4, 0, 0, blank).Patch(1050, 0, 0, blank).Run());
    EXPECT_EQ(rig.BlockAt(4, 4), 3);
    EXPECT_EQ(rig.BlockAt(4, 1050), 1109);
    EXPECT_THAT(rig.Chip(4).Overwrites(), IsEmpty());

    // Image block 5 is also behind the four units of the first partition, but it has data, so it
    // cannot be dropped like the blank blocks above.
    EXPECT_FALSE(rig.Select({{5, 5}}).Run()) << "data there would be lost";
}

TEST(TrueFfs, APartitionMayHaveMoreUnitsThanTheImageHasBlocksForIt) {
    SchemeRig rig(scheme::BBMgr_ORNAND_TrueFFS_MPF);
    SetUpTrueFfs(rig, kDefaultDevice, {{0, 1, 4}, {10, 19, 4}, {20, 99, 1000}, {100, 2029, 497}, {2030, 2047, 2}});
    ASSERT_TRUE(rig.Select({{3, 3}, {99, 100}}).Socket(4, {1, 20}).Run());
    EXPECT_EQ(rig.BlockAt(4, 4), 3);
    // 79 blocks into the partition that starts at 20, plus one for the bad block 20.
    EXPECT_EQ(rig.BlockAt(4, 100), 99);
    EXPECT_THAT(rig.PlacesOf(4, 100), ElementsAre(1042)) << "behind 1006 + 15 units and a bad block";
}

TEST(TrueFfs, FailsADeviceThatThePartitionsDoNotFit) {
    // The first case leaves 3 good blocks for 4 units. In the second, attribute 0x0500 adds five
    // spare units, so 9 are needed and 8 are good. In the third, 1076 + 918 = 1994 units face 1990
    // good blocks between 20 and 2044.
    const struct {
        std::vector<Setting> changes;
        std::vector<u32> bad_blocks;
        const char* text;
    } cases[] = {
        {{}, BlockRun(10, 7), "Too many bad (7) blocks in partition 1 on DUT3"},
        {{{"QMP Partition 1 Attribute", 0x0500}}, {1, 2}, "Too many bad (2) blocks in partition 0 on DUT3"},
        {{{"QMP Partition 3 Length", 1070}, {"QMP Partition 4 Length", 915}},
         BlockRun(2000, 35),
         "partition 3 on DUT3"},
    };
    for (const auto& [changes, bad_blocks, text] : cases) {
        SchemeRig rig(scheme::BBMgr_ORNAND_TrueFFS_MPF);
        SetUpTrueFfs(rig);
        EXPECT_FALSE(rig.Set(changes).Socket(4, {1}).Socket(3, bad_blocks).PowerUp());
        EXPECT_THAT(rig.FailedSockets(), ElementsAre(3)) << text;
        EXPECT_TRUE(rig.Logged(text)) << text;
    }

    SchemeRig rig(scheme::BBMgr_ORNAND_TrueFFS_MPF);
    SetUpTrueFfs(rig);
    EXPECT_FALSE(rig.Set("QMP Partition 5 Start", 2046).PowerUp()) << "the table partition needs three blocks";
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(4));
}

TEST(TrueFfs, TheTablesPassOverBadBlocksBelowTheDevicesEnd) {
    SchemeRig rig(scheme::BBMgr_ORNAND_TrueFFS_MPF);
    SetUpTrueFfs(rig);
    // The search for table blocks starts at the partition's end and goes down. 2040 and 2038 are
    // bad, so the tables get 2039 and 2037; 2044 is above the end and plays no part.
    rig.Set("QMP Partition 5 End", 2040).Select({{2046, 2047}});
    ASSERT_TRUE(rig.Socket(4, {2038, 2040, 2044}).Run());
    EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(2037, 2039));
}

TEST(TrueFfs, RefusesWhatItCannotServe) {
    // Each list breaks one rule. The second reaches its error through an unused entry between two
    // others, and the sixth has the unused value as its start, which is larger than the end. The
    // last list is valid and fails on the geometry alone.
    const struct {
        std::vector<QmpEntry> partitions;
        const char* text;
        Geometry geometry = kDefaultDevice;
    } cases[] = {
        {{{0, 2047, 4}}, "must be in use"},
        {{{0, 9, 4}, {}, {2030, 2047, 2}}, "Partition overlap."},
        {{{0, 9, 4}, {9, 2047, 2}}, "Partition overlap."},
        {{{0, 9, 0xFFFFFFFF}, {10, 2047, 2}}, "Partition Length is invalid value."},
        {{{0, 9, 4}, {10, 2048, 2}}, "Partition End Address exceeds device size."},
        {{{0, 9, 4}, {10, 2047, 2}, {kUnused, 100, 0}}, "Partition Start address exceeds end address."},
        {kTrueFfsPartitions, "a bit for every block", WithBlocks(kSmallPage8, 8192)},
    };
    for (const auto& [partitions, text, geometry] : cases) {
        SchemeRig rig(scheme::BBMgr_ORNAND_TrueFFS_MPF, {}, geometry);
        SetUpTrueFfs(rig, geometry, partitions);
        EXPECT_TRUE(rig.EndsInError(553, text));
    }

    SchemeRig rig(scheme::BBMgr_ORNAND_TrueFFS_MPF);
    SetUpTrueFfs(rig);
    // The damage adds up on this rig, so each later error must be reported ahead of the earlier
    // ones. Offset 2054 is the last letter of BBTABLE on an 8-bit device.
    EXPECT_TRUE(rig.Patch(2046, 1, 0, Ascii("X")).EndsInError(552, "CNAND-PP-TABLE not found in image.bin"));
    EXPECT_TRUE(rig.Patch(2047, 0, 2054, Ascii("X")).EndsInError(552, "BBTABLE not found in image.bin"));
    EXPECT_TRUE(rig.Set("Bad Block Marker Offset", 63).EndsInError(553, "offset 63"));
}

}  // namespace
}  // namespace nandgang::test
