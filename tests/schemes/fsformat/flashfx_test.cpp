// The ten FlashFX schemes: the map page, the placement in the reserve, and the boot areas in front of the region.
#include "ecc/hamming_6b512w.h"
#include "support/SchemeRig.h"
#include "support/expected_pages.h"

namespace nandgang::test {
namespace {

// Special words of the map table, whose entry at position p describes the block p below the
// device's last one. An entry that stands for a replaced block holds that block's number, in many
// schemes with bit 31 set. With bit 31 masked off, kFree equals kMap, so the two must be told
// apart before masking.
constexpr u32 kUnusable = 0x7FFFFFFE;
constexpr u32 kMap = 0x7FFFFFFF;
constexpr u32 kFree = 0xFFFFFFFF;
constexpr u32 kBit31 = 0x80000000;

constexpr char kImage1Start[] = "TI Parition: 1st Image Start Block";
constexpr char kImage1Size[] = "TI Partition: 1st Image Code Size (blocks)";
constexpr char kImage2Start[] = "TI Partition: 2nd Image Start Block";
constexpr char kImage2Size[] = "TI Partition: 2nd Image Code Size (blocks)";
constexpr char kFileSystemStart[] = "TI Partition: FS Image Start Block";

// What BBMgr_TIAndFFX requires; the others ignore it.
std::vector<Setting> FivePartitions() {
    // Start, End and Length of each partition. End counts as part of the partition, so the second
    // one, 4 to 9, has 6 blocks for a length of 4 and bears two bad ones, while the third bears
    // one. Blocks 10 and 11 belong to none.
    constexpr u32 kRows[5][3] = {{0, 3, 2}, {4, 9, 4}, {12, 15, 3}, {16, 19, 2}, {1024, 0xFFFFFFFF, 0}};
    std::vector<Setting> settings;
    for (u32 index = 0; index < 5; ++index) {
        // The settings count the partitions from 1, the rows from 0.
        const std::string name = "TI Partition " + std::to_string(index + 1);
        settings.emplace_back(name + " Start", kRows[index][0]);
        settings.emplace_back(name + " End", kRows[index][1]);
        settings.emplace_back(name + " Length", kRows[index][2]);
    }
    return settings;
}

// Joins the runs in the order given, without sorting them or dropping duplicates.
std::vector<u32> Blocks(std::initializer_list<std::vector<u32>> runs) {
    std::vector<u32> blocks;
    for (const auto& run : runs) blocks.insert(blocks.end(), run.begin(), run.end());
    return blocks;
}

// Reads the first count entries from page 0 of a map block. They are little-endian words behind a
// header of 32 bytes, so position 2 lies at byte 40.
std::vector<u32> EntriesOf(const SchemeRig& rig, u32 socket, u32 map_block, std::size_t count) {
    const ByteVector page = rig.Page(socket, map_block, 0);
    std::vector<u32> entries;
    for (u32 position = 0; position < count; ++position) entries.push_back(LoadLe32(page, 32 + 4 * position));
    return entries;
}

// Mounts a default device as the target does: finds the two copies from the top, and looks blocks up in the first.
class FlashFxReader {
public:
    FlashFxReader(const SchemeRig& rig, u32 socket) {
        // A copy is known by its first 8 bytes and by the flag at bytes 14 and 15, which is 0000
        // in the lower block of the pair and FFFF in the upper one.
        const auto has_copy = [&](u32 block, const ByteVector& flag) {
            return rig.Read(socket, block, 0, 0, 8) == Hex("DB C0 95 77 7A 5C F7 2C") &&
                   rig.Read(socket, block, 0, 14, 2) == flag;
        };
        // The search runs from 2046 down to 2000, so that block + 1 stays on the device, and ends
        // at the first pair found. Without a pair the table stays empty: Mounted() is then false
        // and Locate() returns each block unchanged.
        for (u32 block = kLast - 1; block > kLast - kReserve && m_entries.empty(); --block) {
            if (has_copy(block, Hex("0000")) && has_copy(block + 1, Hex("FFFF"))) {
                m_entries = EntriesOf(rig, socket, block, kReserve);
            }
        }
    }

    // The table must list both of its own blocks, and no others, as kMap.
    bool Mounted() const { return std::ranges::count(m_entries, kMap) == 2; }

    // Returns the reserve block that stands in for a block, or the block itself if no entry names
    // it. A block below numbered_from wraps round to a number with bit 31 set, which no masked
    // entry can equal.
    u32 Locate(u32 block, u32 numbered_from) const {
        for (u32 position = 0; position < m_entries.size(); ++position) {
            if ((m_entries[position] & ~kBit31) == block - numbered_from) return kLast - position;
        }
        return block;
    }

private:
    // These hold for the default device: its last block, and the length of the reserve, blocks
    // 2000 to 2047.
    static constexpr u32 kLast = 2047;
    static constexpr u32 kReserve = 48;
    std::vector<u32> m_entries;
};

TEST(FlashFx, TheTargetFindsTheImageThroughTheMap) {
    struct Case {
        u32 id;
        // The block that the map's entries count from: with 128, device block 1500 is entered as
        // 1372.
        u32 numbered_from = 0;
        // How far the scheme moves the whole image up. With 1, image block 1499 belongs on device
        // block 1500, which is bad in socket 4, so it is block 1500 that has to be looked up.
        u32 shift = 0;
    };
    for (const Case& c : std::vector<Case>{{scheme::BBMgr_Datalight},
                                           {scheme::BBMgr_FFX_with_SA},
                                           {scheme::BBMgr_FFX_Custom, 0, 1},
                                           {scheme::BBMgr_Broadcom},
                                           {scheme::BBMgr_Datalight_v3},
                                           {scheme::BBMgr_Datalight_v3_MVECC},
                                           {scheme::BBMgr_TI_Partition},
                                           {scheme::BBMgr_TI_Partition_FX3, 128},
                                           {scheme::BBMgr_TI_XL_FFX3, 165},
                                           {scheme::BBMgr_TIAndFFX, 1024}}) {
        SCOPED_TRACE(c.id);
        SchemeRig rig(c.id, FivePartitions());
        // The bad block 2046 on socket 1 leaves no pair at the very top, so the reader has to
        // search further down for the map. Block 2042 is a bad block among the possible
        // replacements.
        rig.Pattern(1504).Select({{1499, 1503}}).Socket(4, {1500, 1502}).Socket(1, {1501, 1503, 2042, 2046});
        ASSERT_TRUE(rig.Run());
        for (u32 socket : {4, 1}) {
            const FlashFxReader reader(rig, socket);
            ASSERT_TRUE(reader.Mounted());
            for (u32 block = 1499; block <= 1503; ++block) {
                EXPECT_EQ(rig.BlockAt(socket, reader.Locate(block + c.shift, c.numbered_from)), block);
            }
        }
    }
}

struct PageCase {
    u32 id;
    Geometry device;
    // The number of blocks in front of the reserve, counted from the start of the region. Some
    // schemes set bit 31 in it.
    u32 user_blocks;
    u32 block_size;
    u32 page_size;
    // Where this is not 0xFFFF, its low byte is the length of the reserve: 24 blocks for every
    // 1024 of the region, rounded down. A region of 2048 - 128 = 1920 blocks has 45, which leaves
    // the 1875 user blocks of its row.
    u32 reserve;
    // Position 2 is the first below the two map blocks, so it takes the only bad block. Schemes
    // that count from the start of their region enter a smaller number, such as 1500 - 1024 = 476.
    u32 entry_of_1500 = kBit31 | 1500;
};

// The page of a device on which only block 1500 is bad.
ByteVector ExpectedPage(const PageCase& c, u32 copy) {
    ByteVector page =
        Join({Hex("DB C0 95 77 7A 5C F7 2C"), Le32({c.user_blocks}), Le16({c.block_size, copy * 0xFFFF}),
              Le32({c.user_blocks}), Le16({c.block_size, c.page_size, 0xFFFF, c.reserve, c.reserve, 0xFFFF}),
              Le32({kMap, kMap, c.entry_of_1500})});
    // The fill stands for the erased spare area and also for the remaining entries, since a free
    // entry is all ones.
    page.resize(c.device.PageBytes(), 0xFF);
    const bool wide = c.device.bus_bits == 16;
    // These schemes swap the two bytes of every word on a 16-bit device; the others keep the byte
    // order of an 8-bit one. The swap has to come before the code below, which is computed over
    // the bytes as they are stored.
    if (wide && (c.id == scheme::BBMgr_Datalight_v3 || c.id == scheme::BBMgr_Datalight_v3_MVECC ||
                 c.id == scheme::BBMgr_TI_Partition_FX3))
        ReverseGroups(page, 2);
    if (c.id == scheme::BBMgr_TIAndFFX) page[515] = 0x1E;
    // Here the copies differ in the spare area too: 0x52 in the lower one and 0x53 in the upper
    // one.
    if (wide && c.device.main_bytes == 512 && (c.id == scheme::BBMgr_Broadcom || c.id == scheme::BBMgr_TI_Partition))
        std::fill_n(&page[520], 8, 0x52 + copy);
    // Four codes of 6 bytes fill the end of the 2112-byte page, from 2088 to 2111. On a 16-bit
    // device the bytes of each pair change places, so code byte 1 is stored first.
    for (u32 sector = 0; c.id == scheme::BBMgr_Datalight_v3_MVECC && sector < 4; ++sector) {
        const auto code = ECC_Monahans_6BYTE(EccSectorOf(page, sector), wide ? 2 : 1);
        for (u32 index = 0; index < 6; ++index) page[2088 + 6 * sector + index] = code[wide ? index ^ 1 : index];
    }
    return page;
}

TEST(FlashFx, BothCopiesOfTheMapPage) {
    const PageCase cases[] = {
        {scheme::BBMgr_Datalight, kDefaultDevice, kBit31 | 2000, 0x8011, 2048, 0xFFFF},
        {scheme::BBMgr_Datalight, kSmallPage16, kBit31 | 4000, 0x4000, 512, 0xFFFF},
        {scheme::BBMgr_FFX_with_SA, kSmallPage8, kBit31 | 4000, 0x4000, 512, 0xFFFF},
        {scheme::BBMgr_FFX_with_SA, kSmallPage16, kBit31 | 4000, 0x2000, 512, 0xFFFF},
        {scheme::BBMgr_FFX_Custom, kDefaultDevice, kBit31 | 2000, 0x8000, 512, 0xFFFF},
        {scheme::BBMgr_Broadcom, kDefaultDevice, kBit31 | 2000, 0x8000, 512, 0xFFFF},
        {scheme::BBMgr_Broadcom, kSmallPage16, kBit31 | 4000, 0x2000, 512, 0xFFFF},
        {scheme::BBMgr_TI_Partition, kLargePage16, kBit31 | 2000, 0x8000, 512, 0xFFFF},
        {scheme::BBMgr_TI_Partition, kSmallPage16, kBit31 | 4000, 0x2000, 512, 0xFFFF},
        {scheme::BBMgr_Datalight_v3, kDefaultDevice, kBit31 | 2000, 0x8011, 2048, 0x8030},
        {scheme::BBMgr_Datalight_v3, kSmallPage16, kBit31 | 4000, 0x4000, 512, 0x8060},
        {scheme::BBMgr_Datalight_v3, {2000, 64, 4096, 128, 8, 40}, 1954 | kBit31, 0x8012, 2048, 0x802E},
        {scheme::BBMgr_Datalight_v3_MVECC, kDefaultDevice, kBit31 | 2000, 0x8011, 2048, 0x8030},
        {scheme::BBMgr_Datalight_v3_MVECC, kLargePage16, kBit31 | 2000, 0x8011, 2048, 0x8030},
        {scheme::BBMgr_TI_Partition_FX3, kLargePage16, 1875, 0x8000, 2048, 0x802D, kBit31 | 1372},
        {scheme::BBMgr_TI_Partition_FX3, {2048, 64, 8192, 256, 8, 40}, 1875, 0x8000, 2048, 0x802D, kBit31 | 1372},
        {scheme::BBMgr_TI_XL_FFX3, kDefaultDevice, kBit31 | 1839, 0x8000, 2048, 0x002C, 1335},
        {scheme::BBMgr_TIAndFFX, kDefaultDevice, kBit31 | 1000, 0x8000, 512, 0x8018, kBit31 | 476},
        {scheme::BBMgr_TIAndFFX, kSmallPage8, 3000, 0x4000, 512, 0x8048, kBit31 | 476},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " on " << c.device.main_bytes << "x" << c.device.bus_bits);
        SchemeRig rig(c.id, FivePartitions(), c.device);
        rig.Engine(c.device.main_bytes <= 4096);  // Its block RAM holds no larger page.
        // The image is block 0 alone, yet the bad block 1500 needs its entry: the table covers the
        // region and not just the blocks that the image uses.
        ASSERT_TRUE(rig.Pattern(1).Socket(3, {1500}).Run());
        for (u32 copy : {0, 1}) {
            // With no bad block at the top, the pair takes the last two blocks, copy 0 in the
            // lower one.
            EXPECT_THAT(rig.Page(3, c.device.blocks - 2 + copy, 0), SamePage(ExpectedPage(c, copy)));
            // The map takes one page of its block; the next one must stay erased.
            EXPECT_TRUE(rig.IsPageErased(3, c.device.blocks - 2 + copy, 1));
        }
    }
}

TEST(FlashFx, PlacementInTheReserve) {
    constexpr u32 k200 = kBit31 | 200;
    constexpr u32 k300 = kBit31 | 300;
    struct Case {
        u32 id;
        std::vector<u32> bad;
        // The lower block of the map pair, from which the entries are read.
        u32 pair;
        // The entries from position 0 on, which is block 2047. The list may stop short of the
        // reserve's end, and what follows it is not compared.
        std::vector<u32> entries;
    };
    // With 2046 bad, the pair needs two good neighbours and moves to 2044 and 2045.
    // BBMgr_Datalight then gives up the good block 2047 as unusable, whereas BBMgr_Datalight_v3
    // puts block 200 there. Version 3 also marks the bad block 2041 behind the last replacement,
    // while BBMgr_Datalight leaves 2042 free in the third case. Block 100 with BBMgr_Broadcom and
    // block 40 with BBMgr_TI_Partition_FX3 have no entry, as they lie in front of block 128; block
    // 500 is entered there as 500 - 128 = 372.
    const Case cases[] = {
        {scheme::BBMgr_Datalight, {200, 2047}, 2045, {kUnusable, kMap, kMap, k200, kFree}},
        {scheme::BBMgr_Datalight, {200, 2046}, 2044, {kUnusable, kUnusable, kMap, kMap, k200, kFree}},
        {scheme::BBMgr_Datalight, {200, 300, 2042, 2044}, 2046, {kMap, kMap, k200, kUnusable, k300, kFree}},
        {scheme::BBMgr_Datalight, {200, 2000, 2044}, 2046, {kMap, kMap, k200, kUnusable, kFree}},
        {scheme::BBMgr_Datalight_v3,
         {200, 300, 2041, 2046},
         2044,
         {k200, kUnusable, kMap, kMap, k300, kFree, kUnusable}},
        {scheme::BBMgr_Datalight_v3_MVECC, {200, 2046}, 2044, {kUnusable, kUnusable, kMap, kMap, k200}},
        {scheme::BBMgr_Broadcom, {100, 200}, 2046, {kMap, kMap, k200, kFree}},
        {scheme::BBMgr_TI_Partition, {40, 200}, 2046, {kMap, kMap, kBit31 | 40, k200}},
        {scheme::BBMgr_TI_Partition_FX3, {40, 500}, 2046, {kMap, kMap, 372, kFree}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " with " << testing::PrintToString(c.bad));
        SchemeRig rig(c.id);
        ASSERT_TRUE(rig.Pattern(1).Socket(4, c.bad).Run());
        EXPECT_EQ(EntriesOf(rig, 4, c.pair, c.entries.size()), c.entries);
    }
}

TEST(FlashFx, ADeviceThatDoesNotFitFailsAlone) {
    constexpr Geometry kManySmallBlocks = WithBlocks(kSmallPage8, 8192);
    std::vector<u32> every_other;
    // No two neighbours in the reserve are good, so the map pair finds no place although 24 good
    // blocks remain.
    for (u32 block = 2000; block < 2048; block += 2) every_other.push_back(block);
    struct Case {
        u32 id;
        std::vector<u32> bad;
        const char* message;
        Geometry device = kDefaultDevice;
    };
    // A reserve of 48 holds the pair and 46 replacements, so 47 bad blocks are too many. With 2046
    // bad, 2047 is lost as well and 44 places remain for 45 blocks. A 512-byte page has (512 - 32)
    // / 4 = 120 entries, two of them for the map, hence the failure at 119. Block 8071 would be
    // position 8191 - 8071 = 120, one past the last. The messages number socket 3 as DUT2 or DUT3,
    // depending on the scheme, and the last one counts partitions from 0.
    const Case cases[] = {
        {scheme::BBMgr_Datalight, BlockRun(200, 47), "Reserved block array too small, need:47 blocks on DUT2 \n"},
        {scheme::BBMgr_Datalight, Blocks({BlockRun(200, 45), {2046}}), "No room in the reserve"},
        {scheme::BBMgr_Datalight_v3_MVECC, every_other, "No room in the reserve"},
        {scheme::BBMgr_Datalight_v3, every_other, "No room in the reserve"},
        {scheme::BBMgr_FFX_Custom, BlockRun(200, 46), "No room in the reserve"},
        {scheme::BBMgr_Datalight, BlockRun(200, 115), "Map table is too small for 115 blocks on DUT2 \n",
         kManySmallBlocks},
        {scheme::BBMgr_Datalight_v3, BlockRun(200, 119), "Map table is too small for 119 blocks on DUT2 \n",
         kManySmallBlocks},
        {scheme::BBMgr_FFX_with_SA, Blocks({BlockRun(200, 109), {8182, 8184, 8186, 8188, 8190}}), "cannot describe",
         kManySmallBlocks},
        {scheme::BBMgr_Datalight_v3, {8071}, "cannot describe", kManySmallBlocks},
        {scheme::BBMgr_TI_Partition, {10, 20, 88}, "in Image 1 on the device need:2 blocks of padding on DUT3 \n"},
        {scheme::BBMgr_TI_Partition_FX3, BlockRun(88, 16),
         "in Image 2 on the device need:15 blocks of padding on DUT3 \n"},
        {scheme::BBMgr_TIAndFFX, {4, 6, 9}, "Not enough blocks in partition 1 on DUT3 \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << ": " << c.message);
        SchemeRig rig(c.id, FivePartitions(), c.device);
        // Socket 4 has one bad block that its scheme can replace, which shows that the failure of
        // socket 3 does not spread. The result of Run() is left to the checks below.
        rig.Pattern(201).Select({{200, 200}}).Socket(4, {300}).Socket(3, c.bad).Run();
        EXPECT_TRUE(rig.Passed(4));
        EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));
        EXPECT_TRUE(rig.Logged(c.message));
        EXPECT_THAT(rig.WrittenBlocks(3), IsEmpty());
    }
}

TEST(FlashFx, AReserveMayBeUsedUp) {
    SchemeRig rig(scheme::BBMgr_Datalight);
    // Socket 4 needs all 46 replacements, from 2045 for block 200 down to 2000 for block 245.
    // Socket 3 needs 45 and has lost 2000 itself, so block 244 takes 2001, the last good one.
    rig.Pattern(246).Select({{244, 245}}).Socket(4, BlockRun(200, 46)).Socket(3, Blocks({BlockRun(200, 45), {2000}}));
    ASSERT_TRUE(rig.Run());
    EXPECT_THAT(rig.Layout(4, 1999, 2001), ElementsAre(kErased, 245, 244));
    EXPECT_THAT(rig.Layout(3, 1999, 2001), ElementsAre(kErased, kBad, 244));
    // Position 47 is block 2000, the lowest of the reserve.
    EXPECT_EQ(EntriesOf(rig, 3, 2046, 48).back(), kUnusable);

    ASSERT_TRUE(rig.Socket(4).Socket(3).Run()) << "a further set of devices starts with an empty table";
    EXPECT_THAT(EntriesOf(rig, 4, 2046, 3), ElementsAre(kMap, kMap, kFree));
}

TEST(FlashFx, WithoutAReserveNoDevicePasses) {
    SchemeRig rig(scheme::BBMgr_Datalight, {}, WithBlocks(kDefaultDevice, 1000));
    EXPECT_FALSE(rig.Run());
    EXPECT_THAT(rig.WrittenBlocks(4), IsEmpty());

    // Version 3 takes its reserve in proportion to the device: 1000 * 24 / 1024 gives 23 blocks
    // and leaves 977. The size in the message counts the spare area too: 977 blocks of 64 pages of
    // 2112 bytes.
    SchemeRig proportional(scheme::BBMgr_Datalight_v3, {}, WithBlocks(kDefaultDevice, 1000));
    EXPECT_TRUE(proportional.Run());
    EXPECT_TRUE(proportional.Logged("Max user data size = 132059136 bytes"));  // 977 blocks
}

TEST(FlashFx, Version3ReportsBadReserveBlocksAndFailsADeviceWhoseReserveRunsOutAlone) {
    SchemeRig rig(scheme::BBMgr_Datalight_v3);
    // One bad block in the reserve is reported but does no harm, while 47 in the user area exceed
    // the 46 replacements.
    rig.Socket(4, {2042}).Socket(3, BlockRun(200, 47));
    EXPECT_FALSE(rig.Run());
    EXPECT_EQ(rig.ErrorCode(), 0U) << rig.ErrorText();
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));
    EXPECT_TRUE(rig.Logged("Reserved block array too small, need:47 blocks on DUT2 \n"));
    // The index is the position in the table: 2047 - 2042 = 5.
    EXPECT_TRUE(rig.Logged("RBA area bad blocks - Skt:0 Index:5"));
}

TEST(FlashFx, OneBlockSkipEndsOnTheReservesFirstBlock) {
    SchemeRig rig(scheme::BBMgr_FFX_Custom);
    ASSERT_TRUE(rig.Pattern(2000).Select({{0, 0}, {1999, 1999}}).Socket(4).Socket(3, {2000}).Run());
    // Image block 0 lies on 1 and 1999 on 2000, next to the two map blocks.
    EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(1, 2000, 2046, 2047));
    EXPECT_EQ(rig.BlockAt(3, 2045), 1999);
    // Block 2000 belongs to the reserve, so its replacement gets no entry: the table calls 2045
    // free although it holds image block 1999.
    EXPECT_THAT(EntriesOf(rig, 3, 2046, 3), ElementsAre(kMap, kMap, kFree));
}

TEST(FlashFx, BroadcomBootCodeStaysBelowBlock128) {
    SchemeRig rig(scheme::BBMgr_Broadcom);
    // The image has data in blocks 0 to 126 and in 128, with 127 blank. One bad block moves 126 to
    // 127, which still fits; two would move it to 128, where the boot code may not go.
    rig.Pattern(127).Patch(128, 0, 0, Hex("12 34")).Select({{125, 128}}).Socket(4, {5}).Socket(3, {5, 6}).Run();
    EXPECT_TRUE(rig.Passed(4)) << "block 127, which it pushes out, is blank";
    EXPECT_THAT(rig.Layout(4, 125, 128), ElementsAre(kErased, 125, 126, 128));
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));
    EXPECT_EQ(rig.BlockAt(3, 128), kErased);

    EXPECT_TRUE(rig.Pattern(2025).EndsInError(41));
}

TEST(FlashFx, TiImagesSkipIntoTheirPaddings) {
    for (u32 id : {scheme::BBMgr_TI_Partition, scheme::BBMgr_TI_Partition_FX3}) {
        SchemeRig rig(id);
        // Blocks 86, 87 and those from 113 to 127 are selected but are paddings, so their own data
        // is not written. Bad block 40 moves the end of image 1 into the first padding, and image
        // 2 still starts at 88. Bad block 87 costs nothing, and 89 moves the rest of image 2 up by
        // one, so that 112 lands on 113.
        rig.Pattern(129).Select({{0, 1}, {84, 90}, {112, 128}}).Socket(4, {40}).Socket(3, {87, 89});
        ASSERT_TRUE(rig.Run());
        EXPECT_THAT(rig.Layout(4, 84, 90), ElementsAre(kErased, 84, 85, kErased, 88, 89, 90));
        EXPECT_THAT(rig.Layout(3, 84, 91), ElementsAre(84, 85, kErased, kBad, 88, kBad, 89, 90));
        EXPECT_THAT(rig.WrittenBlocks(3), ElementsAre(0, 1, 84, 85, 88, 90, 91, 113, 128, 2046, 2047));
    }

    SchemeRig rig(scheme::BBMgr_TI_XL_FFX3, {{kImage2Size, 2}});
    // Bad block 1 moves image block 51 into the padding at 52, while image 2 keeps its place at 53
    // and 54.
    ASSERT_TRUE(rig.Pattern(56).Select({{51, 55}}).Socket(4, {1}).Run());
    EXPECT_THAT(rig.Layout(4, 51, 55), ElementsAre(kErased, 51, 53, 54, kErased));
    EXPECT_TRUE(rig.Logged("2nd ptn, start at blk #53, total #2 blks\n"));

    ASSERT_TRUE(rig.ReadBack(4, 54));
    // Reading back undoes the skip: image block 51 comes from device block 52.
    EXPECT_EQ(rig.ReadBackBlock(51), 51);
    EXPECT_EQ(rig.ReadBackBlock(52), kErased) << "a padding stands for no block of the device";
}

TEST(FlashFx, TiBootBlocksMayNotRunIntoImage1) {
    SchemeRig rig(scheme::BBMgr_TI_Partition, {{kImage1Start, 4}, {kImage1Size, 80}});
    // Bad block 4 lies in image 1, which has a padding to move into. Bad block 3 would push the
    // last boot block onto 4, where image 1 starts.
    rig.Socket(4, {4}).Socket(3, {3}).Run();
    EXPECT_TRUE(rig.Passed(4));
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));
}

TEST(FlashFx, FourTiPartitionsSkipEachOnItsOwn) {
    SchemeRig rig(scheme::BBMgr_TIAndFFX, FivePartitions());
    ASSERT_TRUE(rig.Pattern(22).Socket(4, {1, 4, 6}).Socket(3, {10, 13}).Run());
    // Two bad blocks use up partition 2 exactly: its four blocks lie on 5, 7, 8 and 9.
    EXPECT_THAT(rig.Layout(4, 0, 9), ElementsAre(0, kBad, 1, kErased, kBad, 4, kBad, 5, 6, 7));
    // Block 10 lies between partitions and shifts nothing; 13 moves the rest of partition 3 up to
    // its end at 15, and partition 4 still starts at 16.
    EXPECT_THAT(rig.Layout(3, 10, 18), ElementsAre(kBad, kErased, 12, kBad, 13, 14, 16, 17, kErased));
    EXPECT_FALSE(rig.IsSelected(1023));

    // The region's reserve, 47 blocks, is what limits the bad blocks, not the device's allowance of 40.
    EXPECT_TRUE(rig.Set("TI Partition 5 Start", 20).Socket(4, BlockRun(500, 45)).Run());

    // An End inside the next partition gives no room there.
    rig.Set("TI Partition 3 End", 18).Socket(4, {12}).Socket(3, {12, 13}).Run();
    // Partition 3 needs three blocks and has 12 to 15 before partition 4 starts, so it bears one
    // bad block and not two.
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));

    // Now both sockets have two bad blocks in partition 3, so no device is left.
    EXPECT_FALSE(rig.Socket(4, {12, 13}).Run());
    EXPECT_EQ(rig.ErrorCode(), 0U) << "the host's \"stop\" after the last socket is no error here";

    EXPECT_TRUE(rig.Set("TI Partition 4 Length", 0).Socket(4, {12, 13}).Run()) << "an empty partition does give room";
    // The third block lies on 16, beyond the former limit and still within the End of 18.
    EXPECT_THAT(rig.Layout(4, 14, 17), ElementsAre(12, 13, 14, kErased));
}

TEST(FlashFx, SpecialMarksNeedBothWords) {
    struct Case {
        u32 id;
        Geometry device;
        u32 second_byte;
    };
    for (const Case& c :
         {Case{scheme::BBMgr_FFX_with_SA, kDefaultDevice, 5}, Case{scheme::BBMgr_FFX_with_SA, kLargePage16, 10},
          Case{scheme::BBMgr_Datalight_v3, kLargePage16, 5}}) {
        SchemeRig rig(c.id, {}, c.device);
        const u32 first_byte = c.device.bus_bits == 16 ? 1 : 0;
        rig.Socket(4);
        // Both blocks get the first mark and 300 alone gets the second, so 300 must be the one bad
        // block reported. The marks have to be there before PowerUp(), whose log is checked.
        for (u32 block : {200, 300}) rig.Chip(4).SetByte(block, 0, 2048 + first_byte, 0);
        rig.Chip(4).SetByte(300, 0, 2048 + c.second_byte, 0);
        ASSERT_TRUE(rig.PowerUp());
        EXPECT_TRUE(rig.Logged("Skt4 bad blocks= < 1> 300,")) << c.id;
    }
}

TEST(FlashFx, RefusedSettingsAndDevices) {
    struct Case {
        u32 id;
        std::vector<Setting> settings;
        const char* text;
        Geometry device = kDefaultDevice;
    };
    // The settings are laid over those of FivePartitions(), so a case names just what it changes.
    // Partition 2 has 6 blocks from 4 to 9, which a length of 7 exceeds and a partition 3 starting
    // at 7 overlaps. An image size of 0xFFFFFFFF must be refused even though adding it to a start
    // block wraps round in 32 bits.
    const Case cases[] = {
        {scheme::BBMgr_Datalight_v3_MVECC, {}, "needs a spare area", kSmallPage8},
        {scheme::BBMgr_Broadcom, {}, "needs more than 128 blocks", WithBlocks(kDefaultDevice, 100)},
        {scheme::BBMgr_TI_Partition, {{kImage2Start, 128}}, "Image 1 followed by 2 then File System"},
        {scheme::BBMgr_TI_Partition, {{kImage1Size, 88}}, "Image 1 reaches"},
        {scheme::BBMgr_TI_Partition_FX3, {{kImage2Size, 0xFFFFFFFF}}, "Image 2 reaches"},
        {scheme::BBMgr_TI_XL_FFX3, {{kFileSystemStart, 2009}}, "file system cannot start"},
        {scheme::BBMgr_TIAndFFX, {{"TI Partition 5 End", 2049}}, "Partition End Address exceeds device size."},
        {scheme::BBMgr_TIAndFFX, {{"TI Partition 4 End", 1024}}, "Partition 4 does not end before"},
        {scheme::BBMgr_TIAndFFX, {{"TI Partition 2 Length", 7}}, "Partition 2 is too small"},
        {scheme::BBMgr_TIAndFFX, {{"TI Partition 3 Start", 7}}, "Partition 2 overlaps"},
        {scheme::BBMgr_TIAndFFX, {{"TI Partition 5 Start", 2048}}, "file system cannot start"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(SchemeRig(c.id, FivePartitions(), c.device).Set(c.settings).EndsInError(553, c.text)) << c.text;
    }
    // Without FivePartitions() the scheme has no partition settings, and the message names the
    // first one.
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_TIAndFFX).EndsInError(553, "Missing parameter: TI Partition 1 Start"));
}

}  // namespace
}  // namespace nandgang::test
