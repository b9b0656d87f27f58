// The PocketMory file system (BBMgr_SAM_PocketMory).
#include "ecc/pocketmory_bch.h"
#include "support/SchemeRig.h"
#include "support/expected_pages.h"

namespace nandgang::test {
namespace {

constexpr Geometry kDevice{2048, 128, 2048, 64, 8, 40};
constexpr char kOption[] = "PocketMory 1 Option";
constexpr u32 kInPairs = 1 << 16;

std::vector<Setting> Partitions(const std::vector<Setting>& changes = {}) {
    constexpr u32 kStartEndLength[][3] = {{0, 1, 2},     {2, 9, 1},     {10, 99, 4},      {100, 499, 400},
                                          {500, 507, 1}, {508, 599, 0}, {600, 2047, 1448}};
    std::vector<Setting> settings;
    for (const auto& [start, end, length] : kStartEndLength) {
        const std::string name = "PocketMory " + std::to_string(settings.size() / 4 + 1);
        settings.insert(
            settings.end(),
            {{name + " Start", start}, {name + " End", end}, {name + " Length", length}, {name + " Option", 0U}});
    }
    settings.insert(settings.end(), changes.begin(), changes.end());
    return settings;
}

ByteVector CodeField(ConstBytes data) {
    const EccCode<7> code = PocketMoryBch(data);
    return Join({{code.begin(), code.end()}, {0}});
}

ByteVector WithSpare(const ByteVector& main, u8 type_byte, u32 spare_bytes) {
    ByteVector fields(main.size() == 2048 ? 12 : 20, 0xFF);
    fields[4] = type_byte;
    for (u32 sector = 0; sector < main.size() / 512; ++sector)
        fields = Join({fields, CodeField(EccSectorOf(main, sector))});
    ByteVector padded = fields;
    padded.resize(512, 0xFF);
    ByteVector page = Join({main, Hex("FF 00 FF FF"), fields, CodeField(padded), CodeField(padded)});
    page.resize(main.size() + spare_bytes, 0xFF);
    return page;
}

// Where the target looks for a block of partition 4 or 7, by the context page.
u32 Followed(const ByteVector& context, u32 block) {
    for (u32 position = 0; position < 800; ++position) {
        if (LoadLe16(context, 152 + 2 * position) == block) return 508 + position;
    }
    return block;
}

TEST(PocketMory, ContextAndStatusPages) {
    for (const Geometry& device : {kDevice, Geometry{2048, 128, 4096, 128, 8, 40}}) {
        SchemeRig rig(scheme::BBMgr_SAM_PocketMory, Partitions(), device);
        ASSERT_TRUE(rig.Pattern(1).Socket(4, {150, 501, 512, 700, 1500}).Run());

        ByteVector context =
            Join({Le32({0}), Le16({600, 601, 602, 603, 604, 605, 606, 607, 608, 609}), ByteVector(110, 0xFF), Le16({0}),
                  Le32({0xFFFFFFFF, 0}), Le16({5, 0, 0, 5}), Le16({150, 700, 1500, 0, 0xFFFF}), ByteVector(1590, 0),
                  ByteVector(256, 0xFF), Hex("01 00 00 00")});
        context[1752 + 2] = 0xDF;
        context[1752 + 10] = 0xFE;
        context[1752 + 23] = 0xEF;
        context.resize(device.main_bytes, 0);
        EXPECT_THAT(rig.Page(4, 502, 0), SamePage(WithSpare(context, 0x00, device.spare_bytes)));

        ByteVector status = Hex("01 00 00 00");
        status.resize(device.main_bytes, 0xFF);
        EXPECT_THAT(rig.Page(4, 0, 126), SamePage(WithSpare(status, 0xFF, device.spare_bytes)));
    }
}

TEST(PocketMory, TheContextGoesToAGoodBlock) {
    struct Case {
        u32 option;
        std::vector<u32> bad_blocks;
        u32 block, index, bad_units;
    };
    const Case cases[] = {{0, {}, 500, 3, 0},
                          {0, {500}, 501, 3, 1},
                          {0, {501, 502}, 503, 0, 2},
                          {kInPairs, {500}, 501, 0, 1},
                          {kInPairs, {500, 502}, 504, 1, 1}};
    for (const Case& test : cases) {
        SchemeRig rig(scheme::BBMgr_SAM_PocketMory, Partitions({{kOption, test.option}, {"PocketMory 5 Length", 8}}),
                      kDevice);
        rig.Pattern(1).Select({{500, 507}}).Socket(4, test.bad_blocks).Socket(3, BlockRun(500, 8)).Run();
        EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));
        EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(0, test.block));
        const ByteVector context = rig.Page(4, test.block, 0);
        EXPECT_EQ(LoadLe16(context, 4), test.option == kInPairs ? 300 : 600);
        EXPECT_EQ(LoadLe32(context, 140), test.index);
        EXPECT_EQ(LoadLe16(context, 150), test.bad_units);
    }
}

TEST(PocketMory, EveryBankIsMappedOnItsOwn) {
    const std::vector<Setting> two_banks = {
        {kOption, 1 << 24}, {"PocketMory 7 End", 1023}, {"PocketMory 7 Length", 424}};
    SchemeRig rig(scheme::BBMgr_SAM_PocketMory, Partitions(two_banks), kDevice);
    rig.Pattern(2048).Select({{2, 13}, {150, 150}, {1023, 1037}, {1174, 1174}, {2047, 2047}});
    ASSERT_TRUE(rig.Socket(4, {2, 11, 150, 1023}).Socket(3, {1026, 1027, 1036, 1174, 1524, 2047}).Run());

    EXPECT_THAT(rig.Layout(4, 2, 4), ElementsAre(kBad, 2, kErased));
    EXPECT_THAT(rig.Layout(4, 10, 15), ElementsAre(kErased, kBad, 10, 11, 12, 13));
    EXPECT_EQ(rig.BlockAt(3, 1028), 1026);
    EXPECT_THAT(rig.Layout(3, 1034, 1039), ElementsAre(1034, 1035, kBad, kErased, 1036, 1037));
    struct Bank {
        u32 socket, base, context_block;
    };
    for (const auto& [socket, base, context_block] : {Bank{4, 0, 500}, {4, 1024, 1524}, {3, 0, 500}, {3, 1024, 1525}}) {
        const ByteVector context = rig.Page(socket, context_block, 0);
        EXPECT_EQ(LoadLe32(context), base / 1024);
        EXPECT_THAT(rig.Read(socket, base, 126, 0, 4), SamePage(Hex("00 00 00 00")));
        for (u32 block : {150, 1023}) EXPECT_EQ(rig.BlockAt(socket, base + Followed(context, block)), base + block);
    }
    // The first bank's list runs on through the second.
    EXPECT_THAT(rig.Read(3, 500, 0, 152, 4), SamePage(Le16({1026, 1027})));
}

TEST(PocketMory, DataInAReplacementsOwnBlockFailsTheDevice) {
    SchemeRig rig(scheme::BBMgr_SAM_PocketMory, Partitions(), kDevice);
    rig.Pattern(1501).Patch(508, 0, 0, ByteVector(128 * 2112, 0xFF)).Select({{508, 509}, {1499, 1500}});
    rig.Socket(4, {1500}).Socket(3, {1499, 1500}).Run();
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));
    EXPECT_THAT(rig.Layout(4, 508, 509), ElementsAre(1500, 509));
}

// Partition 6 stays selected, and the image has nothing for it.
TEST(PocketMory, ABadReserveBlockIsSatOutUnlessTheImageHasDataForIt) {
    constexpr u32 kBlockBytes = 128 * 2112;
    SchemeRig rig(scheme::BBMgr_SAM_PocketMory, Partitions({{"PocketMory 7 Length", 200}}), kDevice);
    rig.Pattern(701).Patch(508, 0, 0, ByteVector(92 * kBlockBytes, 0xFF)).Select({{150, 150}, {508, 599}, {700, 700}});
    ASSERT_TRUE(rig.Socket(4, {150, 501, 510, 599, 700}).Run());
    EXPECT_THAT(rig.Layout(4, 508, 511), ElementsAre(150, 700, kBad, kErased));
    EXPECT_EQ(rig.BlockAt(4, 599), kBad);
    EXPECT_THAT(rig.Read(4, 502, 0, 144, 16), SamePage(Le16({5, 0, 0, 5, 150, 700, 0xFFFF, 0})));
    ASSERT_TRUE(rig.Run()) << "the chip again";

    rig.EditJob().image.patches.clear();
    EXPECT_FALSE(rig.Patch(508, 0, 0, ByteVector(2 * kBlockBytes, 0xFF)).Run());
    EXPECT_EQ(rig.Verdict(4), "fail (read, block 0, page 0)");
    EXPECT_TRUE(rig.Logged("No good block is left for block 510 in socket 4"));
}

// With every block selected, partition 6 has data; a device on which a block of it has no place, as it replaces a
// bad block or is bad itself, fails alone at the first program, before anything is programmed into it.
TEST(PocketMory, ADeviceThatWouldLeaveDataWithoutAPlaceFailsAtTheFirstProgram) {
    const std::vector<Setting> short_device = {{"PocketMory 7 End", 1023}, {"PocketMory 7 Length", 424}};
    const Geometry device = WithBlocks(kDevice, 1024);
    SchemeRig alone(scheme::BBMgr_SAM_PocketMory, Partitions(short_device), device);
    ASSERT_TRUE(alone.Pattern(520).SelectAll().Socket(4, {12}).Run());
    const std::vector<int> layout = alone.Layout(4, 0, 1023);
    const ByteVector context = alone.Page(4, 500, 0);
    const ByteVector status = alone.Page(4, 0, 126);

    for (const auto& [bad_block, lost_block] : {std::pair<u32, u32>{150, 508}, {510, 510}}) {
        SCOPED_TRACE(bad_block);
        SchemeRig rig(scheme::BBMgr_SAM_PocketMory, Partitions(short_device), device);
        EXPECT_FALSE(rig.Pattern(520).SelectAll().Socket(4, {12}).Socket(3, {bad_block}).Run());
        EXPECT_EQ(rig.Verdict(3), "fail (read, block 0, page 0)");
        EXPECT_TRUE(rig.Logged("No good block is left for block " + std::to_string(lost_block) + " in socket 3"));
        EXPECT_THAT(rig.WrittenBlocks(3), IsEmpty());
        EXPECT_EQ(rig.Verdict(4), "pass");
        EXPECT_EQ(rig.Layout(4, 0, 1023), layout);
        EXPECT_THAT(rig.Page(4, 500, 0), SamePage(context));
        EXPECT_THAT(rig.Page(4, 0, 126), SamePage(status));
    }
}

TEST(PocketMory, ADeviceThatDoesNotFitFailsAlone) {
    struct Case {
        std::vector<Setting> changes;
        std::vector<u32> bad_blocks;
        const char* message;
        u32 device_blocks = 2048;
    };
    const std::vector<Setting> two_short_banks = {
        {kOption, 1 << 28}, {"PocketMory 6 End", 509}, {"PocketMory 7 End", 1023}, {"PocketMory 7 Length", 424}};
    std::vector<Setting> unused_tail = two_short_banks;
    unused_tail.emplace_back("PocketMory 7 Length", 4);
    const Case cases[] = {
        {{}, BlockRun(2, 8), "Not enough blocks in TOC on DUT3 \n"},
        {{{"PocketMory 6 End", 511}}, {150, 700, 701, 702}, "Not enough blocks in VFS reserved area on DUT3 \n"},
        {{}, {150, 510, 700, 1500}, "VFS reserved area"},
        {two_short_banks, BlockRun(1700, 3), "VFS reserved area"},
        {unused_tail, BlockRun(1700, 3), "VFS reserved area"},
        {two_short_banks, {1024}, "System block is bad, 1024 bad block in socket 3 \n"},
        {{}, {10, 12}, "No good block is left for block 12"},
        {{{"PocketMory 2 Length", 2}}, {2}, "No good block is left for block 3"},
        {{{"BB: max allowed", 900}}, BlockRun(2048, 801), "No room for the VFL context", 4096},
        {{}, {16384}, "No room for the VFL context", 32768},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.message);
        SchemeRig rig(scheme::BBMgr_SAM_PocketMory, Partitions(test.changes), WithBlocks(kDevice, test.device_blocks));
        rig.Pattern(14).Socket(4, {150, 1700, 1701}).Socket(3, test.bad_blocks).PowerUp();
        EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));
        EXPECT_TRUE(rig.Logged(test.message));
    }
}

TEST(PocketMory, RefusesWhatItCannotLayOut) {
    const std::pair<std::vector<Setting>, const char*> cases[] = {
        {{{"PocketMory 3 End", 2049}}, "Partition End Address exceeds device size."},
        {{{"PocketMory 7 End", 0xFFFFFFFF}}, "Partition End Address exceeds device size."},
        {{{"PocketMory 4 Length", 401}}, "overlaps"},
        {{{"PocketMory 7 Length", 1449}}, "ends too early"},
        {{{kOption, 1 << 24}, {"PocketMory 7 Length", 1}}, "must end with the bank"},
        {{{"PocketMory 6 Start", 509}}, "1 to 8 blocks"},
        {{{"PocketMory 7 Start", 1309}, {"PocketMory 7 Length", 1}}, "800 blocks"},
    };
    for (const auto& [changes, text] : cases) {
        EXPECT_TRUE(SchemeRig(scheme::BBMgr_SAM_PocketMory, Partitions(changes), kDevice).EndsInError(553, text));
    }
    for (const Geometry& device :
         {kDefaultDevice, Geometry{2048, 128, 2048, 64, 16, 40}, Geometry{2048, 128, 4096, 64, 8, 40}}) {
        EXPECT_TRUE(SchemeRig(scheme::BBMgr_SAM_PocketMory, Partitions(), device).EndsInError(553, "scheme needs"));
    }
}

}  // namespace
}  // namespace nandgang::test
