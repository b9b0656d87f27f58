// Samsung Windows CE (BBMgr_SamMS) and HiFFS (BBMgr_HiFFS_CarPoint), which replace from the top down and keep their
// tables in the reserve.
#include "ecc/hamming_3b512.h"
#include "support/SchemeRig.h"
#include "support/expected_pages.h"

namespace nandgang::test {
namespace {

constexpr u32 kSamsungCe = scheme::BBMgr_SamMS;
// The image block that stands for the table. The device block is the highest good one instead:
// 4095, or 4094 where 4095 is bad.
constexpr u32 kLogicalBbfi = 4025;

// Image page (0, 0) goes into the table's block and the pages after it move forward by one, so
// page 31 of a block comes from the next image block. That is why the pattern has five blocks for
// the four selected.
TEST(SamsungCe, TheTargetFindsTheShiftedImageThroughTheTable) {
    SchemeRig rig(kSamsungCe, {}, kSmallPage16);
    rig.Pattern(5).Select({{0, 3}, {kLogicalBbfi, kLogicalBbfi}}).RangeBlocks(2);
    ASSERT_TRUE(rig.Socket(4, {1, 2}).Socket(3, {3, 4093, 4095}).Run());
    for (const auto& [socket, bbfi] : {std::pair{4, 4095}, {3, 4094}}) {
        EXPECT_THAT(rig.Page(socket, bbfi, 0), SamePage(rig.ImagePage(0, 0)));
        for (u32 block = 0; block < 4; ++block) {
            const u32 entry = LoadLe16(rig.Page(socket, bbfi, 1), 2 + 2 * block);
            const u32 place = entry == 0xFFFF ? block : entry;
            EXPECT_THAT(rig.Page(socket, place, 0), SamePage(rig.ImagePage(block, 1)));
            EXPECT_THAT(rig.Page(socket, place, 31), SamePage(rig.ImagePage(block + 1, 0)));
        }
    }
}

TEST(SamsungCe, EveryFullTablePageHasTheFirstPagesSpareAndACode) {
    SchemeRig rig(kSamsungCe, {}, kSmallPage16);
    rig.Patch(0, 0, 512 + 6, Hex("06 07 08 09 0A 0B")).Select({{kLogicalBbfi, kLogicalBbfi}});
    // Entries lie at byte 2 + 2 * block, counted over the main areas from page 1 on: block 254
    // ends page 1, 255 opens page 2 and 4095 spills into page 17. Block 4093 is bad, so
    // replacements run down from 4092.
    ASSERT_TRUE(rig.Socket(4, {254, 255, 4093, 4095}).Run());

    // One bad block above the table's, four replacements, and one bad block among those.
    EXPECT_THAT(rig.Read(4, 4094, 1, 0, 512), SamePage(Join({Le16({6}), ByteVector(508, 0xFF), Le16({4092})})));
    EXPECT_THAT(rig.Read(4, 4094, 2, 0, 4), SamePage(Le16({4091, 0xFFFF})));
    EXPECT_THAT(rig.Read(4, 4094, 16, 508, 4), SamePage(Le16({4090, 0xFFFF})));
    for (u32 page = 1; page <= 16; ++page) {
        const EccCode<3> code = make_ecc_512(EccSectorOf(rig.Page(4, 4094, page)));
        // The code takes spare bytes 8 to 10. Bytes 6, 7 and 11 still come from the image's first
        // page.
        EXPECT_EQ(rig.Spare(4, 4094, page),
                  Join({Hex("FFFFFFFFFFFF 0607"), {code.begin(), code.end()}, Hex("0B FFFFFFFF")}));
    }
    EXPECT_THAT(rig.Page(4, 4094, 17), SamePage(Join({Le16({4089}), ByteVector(526, 0xFF)})));
    EXPECT_TRUE(rig.IsPageErased(4, 4094, 18));
}

TEST(SamsungCe, Limits) {
    SchemeRig rig(kSamsungCe, {{"BB: max allowed", 4}}, kLargePage16);
    // Socket 4 takes four blocks at the top, the table and three replacements. Socket 3 needs four
    // replacements. Socket 2 has three bad blocks, but 2046 also uses up a place among the
    // replacements, which makes five as well.
    rig.Socket(4, {1, 2, 3}).Socket(3, {1, 2, 3, 4}).Socket(2, {1, 2, 2046}).Run();
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(2, 3));
    EXPECT_TRUE(rig.Logged("Number of bad blocks exceeds maximum on dut3"));

    EXPECT_TRUE(SchemeRig(kSamsungCe).EndsInError(553, "16-bit"));
    // The table would take 2 + 2 * 8192 = 16386 bytes, or 33 pages of 512, and a block has 32.
    EXPECT_TRUE(SchemeRig(kSamsungCe, {}, WithBlocks(kSmallPage16, 8192)).EndsInError(553, "fits one block"));
    EXPECT_TRUE(SchemeRig(kSamsungCe, {}, {2048, 64, 2048, 64, 16, 2048}).EndsInError(553, "RBA area"));
}

constexpr u32 kHiffs = scheme::BBMgr_HiFFS_CarPoint;
constexpr u32 kRbaStart = 1719;
constexpr u32 kFree = 0xFFFFFF;
constexpr u32 kMapCopy = 0xFFFFFC;
constexpr u32 kBadEntry = 0xFFFFF9;

ByteVector HiffsPage(u32 number, const std::map<u32, u32>& entries) {
    ByteVector page = Join({Hex("0E C7 B3 5D"), Le32({number, number})});
    // A page lists up to 120 of the 329 reserve blocks, so page 2 ends after 89 entries and has
    // its checksum at 384.
    for (u32 entry = 120 * number; entry < std::min(120 * number + 120, 329U); ++entry) {
        page = Join({page, Le32({entries.contains(entry) ? entries.at(entry) : kFree})});
    }
    const u32 checksum_at = number == 2 ? 384 : 508;
    page.resize(checksum_at, 0);
    // This also fills the checksum's own four bytes with 0xFF, and the sum below counts them that
    // way. The codes come last because they cover the stored checksum.
    page.resize(2112, 0xFF);
    u32 sum = 0;
    for (u32 word = 0; word < 511; ++word) sum += LoadBe32(page, 4 * word);
    StoreLe32(page, checksum_at, sum);
    for (u32 sector = 0; sector < 4; ++sector) {
        ByteVector words(page.begin() + 512 * sector, page.begin() + 512 * sector + 512);
        ReverseGroups(words, 4);
        const EccCode<3> code = make_ecc_512(EccSectorOf(words));
        for (u32 index = 0; index < 3; ++index) page[2056 + 16 * sector + index] = static_cast<u8>(~code[index]);
    }
    return page;
}

TEST(Hiffs, BothCopiesOfTheMapLeadToTheImage) {
    struct Device {
        u32 socket;
        std::vector<u32> bad_blocks;
        std::map<u32, u32> entries;
    };
    // Map copies take the lowest good reserve blocks and replacements the highest. Block 100 is
    // skipped, not replaced, so it has no entry. Reserve block 1800 is bad but never reached, and
    // stays free in the map.
    const Device devices[] = {
        {4, {100, 1000, 1800}, {{0, kMapCopy}, {1, kMapCopy}, {328, 1000}}},
        {3, {1000, 1719, 2047}, {{0, kBadEntry}, {1, kMapCopy}, {2, kMapCopy}, {327, 1000}, {328, kBadEntry}}},
        {2, {456, 1718, 1720}, {{0, kMapCopy}, {1, kBadEntry}, {2, kMapCopy}, {327, 1718}, {328, 456}}},
    };
    for (const Geometry& geometry : {kDefaultDevice, kLargePage16}) {
        SchemeRig rig(kHiffs, {}, geometry);
        rig.Pattern(2048).Select({{100, 100}, {456, 456}, {1000, 1000}, {1718, 1718}});
        for (const Device& device : devices) rig.Socket(device.socket, device.bad_blocks);
        ASSERT_TRUE(rig.Run());
        EXPECT_EQ(rig.BlockAt(4, 101), 100);
        for (const auto& [socket, bad_blocks, entries] : devices) {
            for (const auto& [entry, value] : entries) {
                const u32 block = kRbaStart + entry;
                // Smaller values name the replaced block; the special values all lie above the
                // reserve.
                if (value < kRbaStart) {
                    EXPECT_EQ(rig.BlockAt(socket, block), value);
                }
                if (value != kMapCopy) continue;
                for (u32 page : {0, 1, 2})
                    EXPECT_THAT(rig.Page(socket, block, page), SamePage(HiffsPage(page, entries)));
                EXPECT_TRUE(rig.IsPageErased(socket, block, 3));
            }
        }
    }
}

TEST(Hiffs, ABlockPushedOutOfTheSkipAreaMustBeBlank) {
    SchemeRig rig(kHiffs);
    rig.Pattern(457).Patch(455, 0, 0, ByteVector(64 * 2112, 0xFF)).Select({{454, 456}});
    // One bad block moves image block 454 to 455 and drops the blank 455. A second one would push
    // 454, which holds data, into 456.
    rig.Socket(4, {7}).Socket(3, {7, 8}).Run();
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));
    EXPECT_THAT(rig.Layout(4, 455, 456), ElementsAre(454, 456));
}

TEST(Hiffs, Limits) {
    SchemeRig rig(kHiffs);
    // The reserve has 329 blocks. 327 replacements and two map copies fill it exactly, so 328 bad
    // blocks are too many.
    rig.Socket(4, BlockRun(500, 327)).Socket(3, BlockRun(500, 328)).Socket(2, BlockRun(kRbaStart, 329)).Run();
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(2, 3));
    EXPECT_TRUE(rig.Logged("Reserved block array too small, need:328 blocks on DUT2 \n"));
    // Bytes 16 to 23 are entries 1 and 2: the second map copy, then the last block replaced, 500 +
    // 327 - 1 = 826.
    EXPECT_THAT(rig.Read(4, kRbaStart, 0, 16, 8), SamePage(Le32({kMapCopy, 826})));

    EXPECT_TRUE(SchemeRig(kHiffs, {}, kSmallPage8).EndsInError(553, "2048+64"));
    EXPECT_TRUE(SchemeRig(kHiffs, {}, WithBlocks(kDefaultDevice, 512)).EndsInError(553, "785 blocks"));
}

}  // namespace
}  // namespace nandgang::test
