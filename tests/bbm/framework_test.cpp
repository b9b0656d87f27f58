/*
 * Exercises the parts that bad-block schemes share: the bad block list, the reserve, the block
 * map, page readers and writers, image ranges, settings, size checks and the registry. The
 * Framework fixture builds a scheme directly on the host of its rig and calls it without an
 * algorithm, while the other tests set up a SchemeRig of their own.
 */
#include "bbm/BBMgr_Skip.h"
#include "bbm/BlockMap.h"
#include "bbm/pages.h"
#include "bbm/registry.h"
#include "sim/Programmer.h"
#include "support/SchemeRig.h"
#include "support/bare_scheme.h"

namespace nandgang::test {
namespace {

template <typename Step>
sim::ErrorReport ErrorOf(Step step) {
    try {
        step();
    } catch (const sim::ErrorReport& report) {
        return report;
    }
    return {};
}

// A scheme on a small device, driven by the test in place of the algorithm.
class Framework : public testing::Test {
protected:
    // Each call destroys the last scheme and builds one from m_params as they now stand. Earlier
    // references to the scheme or its lists end there, so a test that goes on with the same scheme
    // uses m_scheme.
    BadBlockMgr& Scheme(std::initializer_list<u32> bad_blocks_of_dut0 = {}) {
        m_params.api_p = &m_rig.GetHost();
        m_scheme.reset();  // The module buffer is a stack.
        m_scheme.reset(ConstructScheme<SkipScheme>(&m_params, "BBMgr_UnderTest"));
        m_scheme->Initialize();
        for (u32 block : bad_blocks_of_dut0) m_scheme->ReportBadBlock(DutBit(0), block);
        return *m_scheme;
    }

    SchemeRig m_rig{scheme::BBMgr_Skip};
    BadBlockMgr::BB_SCHEME_PARAMS m_params{.dev_blocks = 100,
                                           .img_blocks = 100,
                                           .pages_per_block = 2,
                                           .max_bad_blocks = 10,
                                           .page_size = 512,
                                           .spare_size = 16,
                                           .word_bits = 8};
    std::unique_ptr<BadBlockMgr> m_scheme;
};

TEST_F(Framework, SkipsOnlyTheBadBlocksFromTheStart) {
    const BadBlockList& bad = Scheme({1, 4, 5, 99}).BadBlocks(0);
    // From 0, block 3 is pushed by 1, 4 and 5 to 6. From 2, block 1 does not count, and 3 is good
    // itself. The range {2, 4} is blocks 2 to 5, so 4 finds no good block in it.
    EXPECT_EQ(bad.Skip(3), 6U);
    EXPECT_EQ(bad.Skip(3, 2), 3U);
    EXPECT_EQ(bad.Skip(3, 4), 3U);
    EXPECT_EQ(bad.SkipWithin(4, {2, 4}), kNoBlock);
    EXPECT_EQ(bad.PreviousGood(5), 3U);

    PhysBlocks phys;
    const sim::ErrorReport error = ErrorOf([&] { m_scheme->BlockNumTranslate(96, phys); });
    EXPECT_EQ(error.code, ERR_ADDRESS);
    EXPECT_EQ(error.text, "Too many bad blocks on Skt4: no good block is left on the device for block 96");
}

TEST_F(Framework, HandsOutEachGoodReserveBlockOnce) {
    // Blocks 0 to 5 without 0, 2 and 5 leave 1, 3 and 4. A braced list is evaluated from left to
    // right, which fixes the order of the calls. RanOut turns true only once a request has come
    // back empty, not with the last block handed out.
    ReserveAllocator reserve(Scheme({0, 2, 5}).BadBlocks(0), {0, 6});
    EXPECT_THAT((std::array{reserve.TakeHighest(), reserve.TakeLowest(), reserve.TakeHighest()}), ElementsAre(4, 1, 3));
    EXPECT_FALSE(reserve.RanOut());
    EXPECT_THAT((std::array{reserve.TakeLowest(), reserve.TakeHighest()}), Each(kNoBlock));
    EXPECT_TRUE(reserve.RanOut());
}

TEST_F(Framework, GivesNoPlaceToBlocksPushedOutOfTheirAreaOrTheDevice) {
    BlockMap map(Scheme({11, 98}));
    // In the area of 10 to 12, block 11 goes to 12 and leaves no place for 12; from 97 on, 98 goes
    // to 99 and 99 would fall off the device. Each call returns the number of blocks left without
    // a place.
    EXPECT_EQ(map.MapSkipping(0, {10, 3}, {10, 3}), 1U);
    EXPECT_EQ(map.MapSkipping(0, {97, 3}, BlockRange::From(97)), 1U);
    EXPECT_THAT(
        (std::array{map.Get(0, 11), map.Get(0, 12), map.Get(0, 98), map.Get(0, 99), map.Get(0, 100), map.Get(1, 10)}),
        ElementsAre(12, kNoBlock, 99, kNoBlock, kNoBlock, kNoBlock));
}

TEST_F(Framework, WritesFieldsInEitherOrderAndNothingBeyondThePage) {
    ByteVector page(8, 0xFF);
    PageWriter little(Scheme(), page);
    // U16 keeps the low 16 bits, 0x1234, and moves on to byte 2. Two-bit field 5 counted from
    // there is bits 2 and 3 of byte 3, so 0xFF becomes 0xF3.
    little.U16(0x51234).TwoBits(5, 0);
    PageWriter(*m_scheme, page, ByteOrder::Big).At(4).U32(0x01020304);
    EXPECT_EQ(ErrorOf([&] { little.At(7).U16(0); }).code, ERR_DATA);
    // At this offset a 32-bit sum with the field size wraps round to 1, so the bounds check must
    // not rely on such a sum.
    EXPECT_EQ(ErrorOf([&] { little.At(0xFFFFFFFF).U16(0); }).code, ERR_DATA);
    EXPECT_EQ(page, Hex("34 12 FF F3 01 02 03 04"));
}

TEST_F(Framework, CutsNoSectorThatReachesPastThePage) {
    const ByteVector page(1024);
    const PageReader reader(Scheme(), page);
    EXPECT_EQ(reader.Sector(512).data(), &page[512]);
    EXPECT_EQ(ErrorOf([&] { reader.Sector(1024); }).code, ERR_DATA);
    EXPECT_EQ(ErrorOf([&] { reader.Sector<8>(1017); }).code, ERR_DATA);
    EXPECT_EQ(ErrorOf([&] { reader.Sector<8>(0xFFFFFFFF); }).code, ERR_DATA);
}

TEST_F(Framework, ServesOnlyPagesInsideTheHostsBuffer) {
    constexpr u32 kBlockBytes = 2 * 528;
    ByteVector buffer(kBlockBytes);
    // The buffer holds block 5 alone, with its last byte as the end pointer and its place in the
    // image as the offset. Page 1 starts after 512 + 16 = 528 bytes.
    ImagePageInfo info{buffer.data(), &buffer.back(), 5 * kBlockBytes, 5, 1};
    EXPECT_EQ(Scheme().PageDataGet(5, 1, info).data[3].data(), &buffer[528]);
    const std::string outside = " lies outside the range of the image that the host handed over";
    const std::tuple<u32, u32, std::string> cases[] = {
        {4, 1, "Image block 4, page 1" + outside},
        {6, 0, "Image block 6, page 0" + outside},
        {100, 0, "Block 100, page 0 lies beyond the blocks and pages that this scheme serves"},
    };
    for (const auto& [block, page, text] : cases) {
        const sim::ErrorReport error = ErrorOf([&] { m_scheme->PageDataGet(block, page, info); });
        EXPECT_EQ(error.code, ERR_ADDRESS) << block;
        EXPECT_EQ(error.source, "BadBlockMgr");
        EXPECT_EQ(error.text, text);
    }
}

// These check a whole block, and have no page to name.
TEST(BeyondRange, NamesTheBlockAloneWhereTheSchemeChecksABlock) {
    for (u32 id : {scheme::BBMgr_Monahans, scheme::BBMgr_GBBM2}) {
        SchemeRig rig = SchemeRig::FromExample(id);
        const auto bare = BareScheme(rig);
        const u32 beyond = rig.GetHost().GetImage().DeviceGeometry().blocks;
        PhysBlocks phys;
        const sim::ErrorReport error = ErrorOf([&] { bare->BlockNumTranslate(beyond, phys); });
        EXPECT_EQ(error.code, ERR_ADDRESS) << id;
        EXPECT_EQ(error.text, "Block " + std::to_string(beyond) + " lies beyond the blocks that this scheme serves");
    }
}

// The report must carry the line of the NumberedSetting call, so that call has to stay on the line
// just before the one with __LINE__.
TEST_F(Framework, ReportsAMissingSettingAtTheSchemesLine) {
    const sim::ErrorReport error = ErrorOf([&] { Scheme().NumberedSetting("Partition %u Start", 12); });
    EXPECT_EQ(error.line, __LINE__ - 1);
    EXPECT_EQ(error.source, "BBMgr_UnderTest");
    EXPECT_EQ(error.text, "Missing parameter: Partition 12 Start");
}

TEST_F(Framework, ChecksTheImagesSizeForTheDeviceOrTheDie) {
    m_rig.Image(ByteVector(1000));
    const auto check = [&](u64 capacity) { return ErrorOf([&] { Scheme().UserDataSizeCheck(capacity); }).text; };
    EXPECT_EQ(check(1000), "");
    EXPECT_EQ(check(999), "User data image size exceeds maximum available size (1000 bytes provided, 999 bytes max)");

    m_params.dev_user_size = 999;
    EXPECT_THAT(check(5000), HasSubstr("on the devic (1000 bytes provided, 999 bytes max)"));
    m_params.dev_user_size = 1000;
    m_params.die_area_end = 500;
    m_params.die_image_end = 501;
    EXPECT_THAT(check(5000), HasSubstr("on the Die (501 bytes provided, 500 bytes max)"));
    // The die's share is now 501 - 1 = 500 bytes, which just fits its area of 500, so the limit
    // passed in decides.
    m_params.die_image_start = 1;
    EXPECT_THAT(check(499), HasSubstr("BadBlockScheme (500 bytes provided, 499 bytes max)"));
    EXPECT_EQ(check(500), "");
}

TEST_F(Framework, ReversesWordsAndUnpacksTablePages) {
    ByteVector bytes = Hex("11 22 33 44");
    ByteVector copy(4);
    // A width of 16 swaps the bytes of each pair; 32 turns all four round, in place since no
    // destination is given. Three bytes are no whole number of 16-bit words.
    Scheme().BBMgr_SwapEndian(bytes, copy, 16);
    m_scheme->BBMgr_SwapEndian(bytes, {}, 32);
    EXPECT_EQ(Join({copy, bytes}), Hex("22 11 44 33 44 33 22 11"));
    EXPECT_EQ(ErrorOf([&] { m_scheme->BBMgr_SwapEndian(Bytes(bytes).first(3), {}, 16); }).text, "wrong parameters A\n");

    const std::array<u16, 2> words{0x12AA, 0x34BB};
    // With 16 the words are stored high byte first as 12 AA 34 BB; the second call stores just the
    // low bytes, AA BB, over the first two.
    m_scheme->BBTable_Flexmemcpy(copy, words, 16);
    m_scheme->BBTable_Flexmemcpy(copy, words);
    EXPECT_EQ(copy, Hex("AA BB 34 BB"));
}

TEST(Summary, CutsALongListAfterACommaAndSaysWhatIsNotListed) {
    SchemeRig rig(scheme::BBMgr_Skip, {{"BB: max allowed", 11}});
    rig.Socket(4, BlockRun(1000, 14)).Socket(3, {17, 2046}).PowerUp();
    const auto& events = rig.Events();
    const auto first = std::ranges::find_if(events, [](const std::string& event) { return event.starts_with("Skt4"); });
    ASSERT_GE(events.end() - first, 4);
    EXPECT_THAT(std::vector(first, first + 4),
                ElementsAre("Skt4 bad blocks= <14> found(only 12 listed) 1000, 1001, 1002, 1003, 1004, 1005, 1006,",
                            " 1007, 1008, 1009, 1010, 1011,", "Skt3 bad blocks= < 2> 17, 2046,",
                            "Skt2 bad blocks= <disabled> "));
}

TEST(RequiredGoodArea, MayEndWithTheDeviceButNotWrapRound) {
    const auto area = [](u32 start, u32 blocks) {
        return std::vector<Setting>{{"Required good block area: Start block", start},
                                    {"Required good block area: Number of blocks", blocks}};
    };
    // 2040 + 8 ends exactly at block 2048. 0xFFFFFFFF + 2 would wrap to 1 in 32 bits and look like
    // a small area.
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_Skip, area(2040, 8)).PowerUp());
    EXPECT_TRUE(
        SchemeRig(scheme::BBMgr_Skip, area(2040, 9)).EndsInError(553, "NeededGoodBlock area exceeds device size."));
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_Skip, area(0xFFFFFFFF, 2))
                    .EndsInError(553, "NeededGoodBlock area exceeds device size."));
}

TEST(Registry, ListsItselfAndRefusesAnUnknownOrMissingId) {
    SchemeRig rig(50);
    EXPECT_TRUE(rig.EndsInError(553, "Unsupported Bad block handling type ID=0x32"));
    EXPECT_EQ(rig.ErrorLine(), 404U);
    EXPECT_TRUE(rig.Debugged("\n    Skip Bad Blocks               \tID=0x 1  FileName=..\\BBMgr_Skip       \n"));
    EXPECT_TRUE(rig.Debugged("ID=0xE5"));

    EXPECT_TRUE(rig.Unset(sim::kSchemeSetting).EndsInError(553, "Missing parameter: Bad block handling type"));
    EXPECT_EQ(rig.ErrorLine(), 395U);
}

TEST(Registry, LosesWhatComesAfterItIsFull) {
    SchemeRig rig(scheme::BBMgr_Skip);
    rig.GetHost();
    const BadBlockMgr::QueryBBScheme mute = [](BadBlockMgr::BB_SUPPORT_QUERY_E, SchemeRecord*) { return false; };
    // Adds entries until one is turned away. They answer no query, but the rig's scheme was
    // registered before them, so power-up still finds it.
    while (BadBlockMgr::AddBBScheme(mute) > 0) {
    }
    EXPECT_TRUE(rig.Debugged("Over range while iNumBBQEntries = #256\n"));
    EXPECT_TRUE(rig.PowerUp());
    EXPECT_TRUE(rig.Debugged("Error querying BadBlocking Scheme\n"));
}

TEST(ShortImage, IsRefusedByTheSchemesWhoseTablesLieAtItsEnd) {
    const struct {
        u32 id;
        // The smallest number of blocks cut off the image's end that is refused; the test also
        // builds the scheme with one fewer, which has to work.
        u32 missing_blocks;
        const char* text;
    } cases[] = {
        {scheme::BBMgr_Symbian, 1, "must cover the whole device"},
        {scheme::BBMgr_STM_XSR, 1, "must cover the whole device"},
        // The example's last 12 blocks stand for the reserve.
        {scheme::BBMgr_GBBM3_FSR, 13, "ends before its control blocks"},
        {scheme::BBMgr_MTK_WSP, 1, "ends before its table blocks"},
    };
    for (const auto& test : cases) {
        SchemeRig rig = SchemeRig::FromExample(test.id);
        EXPECT_NO_THROW(BareScheme(rig, test.missing_blocks - 1)) << test.id;
        const sim::ErrorReport report = ErrorOf([&] { BareScheme(rig, test.missing_blocks); });
        EXPECT_EQ(report.code, ERR_CONFIG) << test.id;
        EXPECT_THAT(report.text, HasSubstr(test.text));
    }
}

}  // namespace
}  // namespace nandgang::test
