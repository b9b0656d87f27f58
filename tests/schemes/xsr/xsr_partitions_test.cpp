// GBBM 2.2 with a partition table, and GBBM2 with three fixed partitions. The checks and limits that GBBM 2.2 shares
// with GBBM2 are tested with that format.
#include "sim/Programmer.h"
#include "sim/SimulatedDevice.h"
#include "support/expected_pages.h"
#include "support/gbbm2.h"

namespace nandgang::test::gbbm2 {
namespace {

constexpr u32 kThreePartitions = scheme::BBMgr_XSR131_partitions;
constexpr u32 kGbbm22 = scheme::BBMgr_GBBM2_PIA_RFS121;
constexpr u32 kBigEndian = scheme::BBMgr_GBBM2_RFS121_DWSwap;

// The spare starts with eight fixed bytes, 0xFE as the sixth; then come the code bytes for `main`
// and last the tail. Without a tail the spare ends at the code.
Sector Coded(const ByteVector& main, std::string_view tail = "") {
    return {main, Join({Hex("FF FF FF FF FF FE FF FF"), Code(main, true), Hex(tail)})};
}

// The header alone follows the map, with the map's code.
PageRun MapPage(const Sector& map) {
    // The header is the map's first four bytes, yet it keeps the whole spare of the full map, so
    // its code is not one computed over those four bytes.
    const Sector header{{map.main.begin(), map.main.begin() + 4}, map.spare};
    return {1, 1, {map, map, header, header}};
}

TEST(Gbbm22Pia, WritesTheFirstBlockOfEachPairWithCodesComputedBeforeTheExchange) {
    for (const Geometry& geometry : {kNarrow2048, kWide2048}) {
        SchemeRig rig(kGbbm22, Settings(), geometry);
        ASSERT_TRUE(WithTwoChips(rig).Run());
        // The reserve starts at block 240, so the map entry {5, 5} below puts image block 5 in 240
        // + 5 = 245, and {2, 12} puts image block 2 in 252.
        EXPECT_THAT(rig.Layout(4, 240, 245), ElementsAre(kBad, kErased, kErased, kOther, kErased, 5));
        EXPECT_THAT(rig.Layout(4, 252, 255), ElementsAre(2, kErased, kOther, kBad));

        const std::ptrdiff_t group = geometry.bus_bits / 8;
        const Sector upcb = Coded(Pcb("ULOCKPCH", 244), "00");
        const Sector lpcb = Coded(Pcb("LOCKPCHD", 254), "00");
        const Sector table = Coded(TwoPartitions(), "00");
        ExpectBlock(rig, geometry, 243, {{0, 0, {upcb, upcb}}, MapPage(Coded(Bms({5, 5}), "00"))}, group);
        ExpectBlock(rig, geometry, 254, {{0, 0, {lpcb, lpcb, table, table}}, MapPage(Coded(Bms({2, 12}), "00"))},
                    group);

        ASSERT_TRUE(rig.ReadBack(4, 246));
        EXPECT_THAT(rig.ReadBackPage(244, 0), SamePage(rig.Page(4, 254, 0)));
    }
}

TEST(Gbbm22BigEndian, WritesNumbersHighByteFirst) {
    SchemeRig rig(kBigEndian, Settings(), kNarrow512);
    ASSERT_TRUE(WithTwoChips(rig).Run());
    // Each number has its high byte first: 00 FE is 254, and the table's 00 01 10 00 is the
    // 0x00011000 that OnePartition writes low byte first.
    const ByteVector lpcb = Join({Ascii("LOCKPCHD"), Hex("00 01 00 FE"), ByteVector(8, 0)});
    const ByteVector table = Join({Ascii("XSRPARTI"), Hex("00 01 10 00"), Be32({2, 3, 0x22, 0, 4, 8, 1, 4, 236})});
    ExpectBlock(rig, kNarrow512, 254,
                {{0, 1, {Addressed(lpcb, "E0 1F 00")}},
                 {2, 3, {{table}}},
                 {4, 31, {Addressed(Hex("FC FE 00 01 00 02 00 0C"), "")}}});
}

TEST(Gbbm22BigEndian, HasTheSameSpareWhateverTheOptionAndOnEveryPowerUp) {
    for (bool byte_swap : {false, true}) {
        SchemeRig rig(kBigEndian, Settings(), kWide1024);
        ASSERT_TRUE(rig.ByteSwap(byte_swap).Run());
        // Socket leaves the module loaded, so this second run powers up the same module with a
        // fresh chip and would show state left over from the first.
        ASSERT_TRUE(rig.Socket(4).Run());
        const Sector upcb =
            Marked(Reversed(Join({Ascii("ULOCKPCH"), Hex("00 01 00 F3"), ByteVector(8, 0)}), byte_swap ? 1 : 2));
        EXPECT_THAT(rig.Page(4, 242, 0), SamePage(PageOf(kWide1024, {upcb, upcb})));
    }
}

TEST(Gbbm22BigEndian, MovesTheMarkOfEachSectorOfTheImage) {
    SchemeRig rig(kBigEndian, Settings(), kNarrow2048);
    const ByteVector slice = Padded(Hex("FF FF 02 03 FF FE 06"), 16);
    const ByteVector moved = Padded(Hex("FF FF 02 03 FE FF 06"), 16);
    ASSERT_TRUE(rig.Patch(1, 3, 2048, Join({slice, slice, slice, slice})).Run());
    // BlockAt compares main areas alone, so the block still counts as image block 1 although its
    // spare bytes have changed.
    EXPECT_EQ(rig.BlockAt(4, 1), 1);
    EXPECT_EQ(rig.Spare(4, 1, 3), Join({moved, moved, moved, moved}));
}

// The record ends with the start and the length in blocks. Their sum is the first block of the
// partition's reserve, as in 256 + 248 = 504.
ByteVector OnePartition(u32 start, u32 length) {
    return Join({Ascii("XSRPARTI"), Le32({0x00011000, 1, 8, 1, start, length})});
}

TEST(ThreePartitions, ReplacesWithinEachPartition) {
    SchemeRig rig(kThreePartitions);
    rig.Pattern(2048).Select({{0, 2}, {250, 257}, {512, 513}, {2014, 2047}});
    ASSERT_TRUE(rig.Socket(4, {2, 248, 257, 511}).Socket(3, {1, 250, 513, 2014}).Run());
    for (u32 socket : {4, 3}) {
        EXPECT_THAT(Target{1}.Read(rig, socket, {248, 255}, {0, 1, 2}), ElementsAre(0, 1, 2));
        EXPECT_THAT(Target{1}.Read(rig, socket, {504, 511}, {256, 257}), ElementsAre(256, 257));
        EXPECT_THAT(Target{1}.Read(rig, socket, {2015, 2047}, {512, 513, 2014}), ElementsAre(512, 513, 2014));
    }
    EXPECT_THAT(rig.Layout(4, 248, 255), ElementsAre(kBad, kOther, kErased, 2, kErased, kErased, kErased, kOther));

    const Sector upcb = Coded(Pcb("ULOCKPCH", 505));
    const Sector lpcb = Coded(Pcb("LOCKPCHD", 510));
    const Sector table = Coded(OnePartition(256, 248));
    ExpectBlock(rig, kDefaultDevice, 504, {{0, 0, {upcb, upcb}}, MapPage(Coded(Bms({257, 2})))});
    ExpectBlock(rig, kDefaultDevice, 510, {{0, 0, {lpcb, lpcb, table, table}}, MapPage(Coded(Bms({})))});
    // Offset 1024 is the third 512-byte sector, the place of the table in page 0. 1 + 247 = 248
    // and 512 + 1503 = 2015 are the first blocks of the two reserves.
    EXPECT_THAT(rig.Read(4, 255, 0, 1024, 32), SamePage(OnePartition(1, 247)));
    EXPECT_THAT(rig.Read(4, 2047, 0, 1024, 32), SamePage(OnePartition(512, 1503)));

    // Programmed chips can be done again: the erase reaches the replacements and the LPCBs.
    ASSERT_TRUE(rig.Run());

    ASSERT_TRUE(rig.ReadBack(4, 258));
    EXPECT_THAT(rig.ReadBackPage(250, 0), SamePage(rig.Page(4, 255, 0)));
    EXPECT_EQ(rig.ReadBackBlock(257), 257);
}

TEST(ThreePartitions, AnEraseThroughTheSchemeCoversAReserveButSparesItsBadBlocks) {
    sim::SimulatedDevice device(kDefaultDevice);
    device.parms.FlagsC |= flags_c::kEraseSchemeBlocksOnly;
    sim::Job job;
    job.settings[sim::kSchemeSetting] = kThreePartitions;
    job.operations = {Operation::Erase};
    job.sockets = {{.number = 4, .bad_blocks = {253}}};

    sim::Programmer programmer(job, {.create = [&] { return device.CreateAlgorithm(); }});
    programmer.Insert(sim::FreshChips(job));
    // A page with one zero byte is not erased, so the check on block 252 below passes only if the
    // erase reached this block of the reserve.
    programmer.Chip(4).SetByte(252, 5, 0, 0x00);
    ASSERT_TRUE(programmer.RunJob().AllPassed());
    EXPECT_TRUE(programmer.Chip(4).IsPageErased(252, 5));
    EXPECT_FALSE(programmer.Chip(4).IsPageErased(253, 0));
}

constexpr Geometry kSmallPages{8192, 32, 512, 16, 8, 140};

TEST(ThreePartitions, OnSmallPagesTheControlSectorsChangePlaces) {
    SchemeRig rig(kThreePartitions, {}, kSmallPages);
    ASSERT_TRUE(rig.Pattern(10).Socket(4, {9}).Run());
    EXPECT_THAT(rig.Layout(4, 7, 9), ElementsAre(7, 8, kBad));
    EXPECT_EQ(rig.BlockAt(4, 2007), 9);
    // A0 FA 00 is 0xFAA0 low byte first, or 2005 * 32, the first page of block 2005. The entry {9,
    // 2} puts image block 9 in 2005 + 2 = 2007.
    ExpectBlock(
        rig, kSmallPages, 2005,
        {{0, 1, {Addressed(Pcb("LOCKPCHD", 2047), "A0 FA 00")}}, {4, 31, {Addressed(Bms({9, 2}), "A2 FA 00")}}});
    ExpectBlock(rig, kSmallPages, 2047,
                {{0, 1, {Addressed(Pcb("ULOCKPCH", 2006), "C0 FF 00")}},
                 {2, 3, {{OnePartition(8, 1997)}}},
                 {4, 31, {Addressed(Bms({}), "")}}});
}

TEST(ThreePartitions, FailsOnlyTheDevicesThatDoNotFit) {
    // Spreads the blocks over three areas, 30 + 30 + the rest, so that no one reserve has to take
    // them all. `count` must be at least 60, or the unsigned subtraction wraps.
    const auto spread = [](u32 count) {
        std::vector<u32> blocks = BlockRun(100, 30);
        for (u32 block : BlockRun(3000, 30)) blocks.push_back(block);
        for (u32 block : BlockRun(5000, count - 60)) blocks.push_back(block);
        return blocks;
    };
    SchemeRig rig(kThreePartitions, {}, kSmallPages);
    // A 512-byte map has room for a 4-byte header and (512 - 4) / 4 = 127 entries, so 127 blocks
    // pass and 128 do not. Block 7 lies before the first partition, which starts at 8, and 141 is
    // one more than the 140 bad blocks that the geometry allows.
    rig.Socket(4, spread(127)).Socket(3, spread(128)).Socket(2, {7}).Socket(1, BlockRun(100, 141)).Run();
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(1, 2, 3));
    EXPECT_TRUE(rig.Passed(4));
    EXPECT_TRUE(rig.Logged("Map table is too small for 128 blocks on DUT2 "));
    EXPECT_TRUE(rig.Logged("Bad block before the first partition on Skt2"));
}

TEST(ThreePartitions, FailADeviceWithAFullReserveAndRefuseASmallDevice) {
    SchemeRig rig(kThreePartitions);
    // Block 0 lies before partition 0, which therefore needs five replacements from its reserve,
    // blocks 248 to 255. Six are too many, as are 31 for the 33 blocks from 2015 on.
    EXPECT_TRUE(rig.Socket(4, {0, 10, 11, 12, 13, 14}).PowerUp());
    EXPECT_FALSE(rig.Socket(4, BlockRun(10, 6)).Socket(3, BlockRun(300, 5)).Socket(2, BlockRun(600, 31)).PowerUp());
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(2, 4));
    EXPECT_TRUE(rig.Logged("Skt4: RBA table overflow in partition 0"));
    EXPECT_TRUE(rig.Logged("Skt2: RBA table overflow in partition 2"));
    EXPECT_TRUE(SchemeRig(kThreePartitions, {}, kSmallPage8).EndsInError(553, "three partitions"));
}

}  // namespace
}  // namespace nandgang::test::gbbm2
