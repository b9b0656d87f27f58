// Finding bad blocks in each style, keeping marks out of the image, and writing marks and fills.
#include "NandRig.h"

namespace nandgang::test {
namespace {

using testing::Pair;

// Keeps the bad-block information that the algorithm hands over, as the DUT mask of each bad block.
class Recorder : public SkipScheme {
public:
    // Static, because the module constructs the scheme itself and the test has no object to ask.
    // It is shared by all tests, so Scan empties it first.
    static inline std::map<u32, u32> found;

    using SkipScheme::SkipScheme;

    int ReportBackBadBlock(Bytes bb_info) override {
        // Each report replaces the one before, so a block that is no longer bad does not linger
        // from an earlier scan.
        found.clear();
        for (u32 block = 0; block < bb_info.size(); ++block) {
            if (bb_info[block] != 0) found[block] = bb_info[block];
        }
        return 0;
    }
};

// Runs a cycle with no operations, which leaves the bad-block scan to do its work. Clearing the
// record first means that a scan that reports nothing gives an empty map rather than the findings
// of another rig.
std::map<u32, u32> Scan(NandRig& rig) {
    Recorder::found.clear();
    EXPECT_TRUE(rig.Run({}));
    return Recorder::found;
}

struct MarkPlace {
    const char* name;
    sim::Geometry geometry;
    std::vector<u32> spare_bytes;  // those that count as a mark
    sim::JobSettings settings = {};
    bool use_8bit_marks = false;
    bool byte_swap = false;
};

// On a 16-bit bus a position counts words and the mask picks bytes of the word: position 3 with
// mask 0x00FF is byte 6, and position 5 with mask 0xFF00 is byte 5 * 2 + 1 = 11. With 8-bit marks,
// position 1 is byte 2, or byte 3 when the job swaps bytes. Position 16 does not fit a spare area
// of 16 bytes, so the default of small pages, byte 5, holds.
const MarkPlace kMarkPlaces[] = {
    {"large pages", kTinyDevice, {0}},
    {"small pages", kTinySmallPage, {5}},
    {"the job's position", kTinyDevice, {7}, {{"BB: mark position", 7U}}},
    {"a position beyond the spare area", kTinySmallPage, {5}, {{"BB: mark position", 16U}}},
    {"a mask on 8 bits", kTinyDevice, {0}, {{"BB: mark mask", 0x00FFU}}},
    {"16 bits", kTinyDevice16, {0, 1}},
    {"16 bits with position and mask", kTinyDevice16, {6}, {{"BB: mark position", 3U}, {"BB: mark mask", 0x00FFU}}},
    {"16 bits and a mask of all 16", kTinyDevice16, {0, 1}, {{"BB: mark mask", 0xFFFFFFFFU}}},
    {"8-bit marks", kTinyDevice16, {2}, {{"BB: mark position", 1U}}, true},
    {"8-bit marks, swapped", kTinyDevice16, {3}, {{"BB: mark position", 1U}}, true, true},
    {"small pages, 16 bits", kTinySmallPage16, {0, 1}},
    {"the same with position and mask",
     kTinySmallPage16,
     {11},
     {{"BB: mark position", 5U}, {"BB: mark mask", 0xFF00U}}},
};

TEST(Marks, LieAtTheSamePlaceForTheScanAndForTheImageCheck) {
    for (const MarkPlace& place : kMarkPlaces) {
        for (u32 byte = 0; byte < 16; ++byte) {
            SCOPED_TRACE(testing::Message() << place.name << ", spare byte " << byte);
            NandRig rig(Path::Cycles, place.geometry);
            rig.job.settings = place.settings;
            rig.job.byte_swap = place.byte_swap;
            rig.use_8bit_marks = place.use_8bit_marks;
            // The same spare byte is spoilt in the image, at block 2, and on one chip, at block 9.
            // Block 9 lies beyond the four blocks of the image, so skipping it moves no data.
            rig.Use<Recorder>().Patch(2, 1, place.geometry.main_bytes + byte, {0xF7});
            rig.Chip(1).SetByte(9, 1, place.geometry.main_bytes + byte, 0xF7);

            const bool is_mark = std::ranges::count(place.spare_bytes, byte) != 0;
            EXPECT_EQ(Scan(rig).size(), is_mark ? 1U : 0U);
            // The image check ends the job before anything is written, so a byte that counts as a
            // mark leaves the page erased. Any other byte is programmed like data.
            EXPECT_EQ(!rig.Run({Operation::Program}), is_mark);
            EXPECT_EQ(rig.Chip(0).IsPageErased(2, 1), is_mark);
        }
    }
}

TEST(Marks, AreLookedForInThePagesThatTheDeviceNames) {
    // Flags 0x40, 0x20 and 0x10 name pages 0, 6 and 7 of the eight, and add up: 0x50 gives 0 and
    // 7. With none of them set, pages 0 and 1 are searched.
    const std::pair<u32, std::vector<u32>> cases[] = {{0x00, {0, 1}}, {0x40, {0}},    {0x20, {6}},      {0x10, {7}},
                                                      {0x50, {0, 7}}, {0x30, {6, 7}}, {0x70, {0, 6, 7}}};
    for (const auto& [flags, pages] : cases) {
        NandRig rig;
        rig.device.parms.FlagsC = flags;
        // Every page gets a spoilt byte in a block of its own, so the blocks found tell which
        // pages were read. Page 6, for example, shows up as block 10 on DUT 2.
        for (u32 page = 0; page < 8; ++page) rig.Chip(page % 4).SetByte(4 + page, page, 1024, 0x5A);

        std::map<u32, u32> expected;
        for (const u32 page : pages) expected[4 + page] = DutBit(page % 4);
        EXPECT_EQ(Scan(rig.Use<Recorder>()), expected) << flags;
    }
}

RUN_ON_BOTH_PATHS(ImageMarks);

TEST_P(ImageMarks, EndTheJob) {
    NandRig rig(GetParam());
    EXPECT_TRUE(
        rig.Patch(2, 1, 1024, {0x00})
            .EndsInError(
                553,
                "m_DataWidth = 8, m_bUse8BitBadBlockMarking = 0, adjustedBBMarkOffset = 0, m_BadBlkmarkOffset = 0\n"));
    EXPECT_THAT(rig.Events(), Contains("Datafile has invalid bad block mark: blk=2, page=1\n"));
}

TEST_P(ImageMarks, AreWrittenWhenTheJobDoesNotCheck) {
    NandRig rig(GetParam());
    EXPECT_TRUE(rig.Patch(2, 1, 1024, {0x00}).Set("Check BB Marker In DataFile", 0).Run());
    // The mark byte of the image reaches the chip like any other data, and the job still passes.
    EXPECT_TRUE(rig.Holds(0, 2, 2));
}

TEST(PowerDown, FailsADeviceWhoseMarksHaveChanged) {
    NandRig rig;
    rig.Chip(0).MarkFactoryBad(6);
    rig.PowerUp();
    // Changed after the scan at power-up, so the power-down scan sees a difference: the mask of
    // block 6 goes from 0x1 to 0x5, DUT 0 and now DUT 2. DUT 2 alone fails, which the debug text,
    // counting from one, calls DUT3.
    rig.Chip(2).SetByte(6, 0, 1024, 0x5A);
    rig.Programmer().PowerDown();
    EXPECT_THAT(rig.Verdicts(), ElementsAre("pass", "pass", "read 0/0", "pass"));
    EXPECT_THAT(rig.Events(), Contains("Inconsistent Bad Block Info: Block 6 was 0x1, now it's 0x5\n"));
    EXPECT_THAT(rig.debug, HasSubstr("StdNand::BadBlockMemUpdate(): read 0x5A on blk 6, page 0 on DUT3\n"));
}

template <typename Base = Recorder>
class SpecialMark : public Base {
public:
    // Each base class gives the template a program of its own, so SpecialMark<> and
    // SpecialMark<TaggingScheme> must be set separately.
    static inline std::vector<u16> program;

    using Base::Base;
    bool HasSpecialBBmark() override { return true; }
    SPECIAL_BBMARK_PROG GetSpecialBBmark() override { return program; }
};

TEST(SpecialMarks, CombineTheirTests) {
    // Each word of a program stands for one spare byte, starting at byte 0, and an unknown word
    // such as 9 passes over its byte like a skip. The AND of bytes 0 and 2 joins DUTs {1, 3} and
    // {2, 3} to {3}, or 0b1000; the OR gives {1, 2, 3}, or 0b1110.
    const std::pair<std::vector<u16>, u32> cases[] = {
        {{SBBM_AND_LOW, SBBM_SKIP, SBBM_AND_LOW, SBBM_END}, 0b1000},
        {{SBBM_OR_LOW, SBBM_SKIP, SBBM_OR_LOW, SBBM_END}, 0b1110},
        {{SBBM_SKIP, 9, SBBM_AND_LOW, SBBM_END}, 0b1100},
        {{SBBM_OR_LOW, SBBM_OR_LOW, SBBM_AND_LOW, SBBM_END}, 0b1000},
        {{SBBM_SKIP, SBBM_AND_LOW, SBBM_OR_LOW, SBBM_END}, 0},  // ends at the AND that leaves nothing
        {{SBBM_SKIP, SBBM_OR_LOW, 7, SBBM_SKIP, SBBM_OR_LOW, SBBM_END}, 0b0001},
        {{SBBM_SKIP, SBBM_END}, 0},
        {{SBBM_OR_LOW, SBBM_SKIP}, 0b1010},  // has no end
    };
    for (const auto& [program, bad_duts] : cases) {
        NandRig rig;
        SpecialMark<>::program = program;
        rig.Chip(0).SetByte(5, 0, 1024 + 4, 0);
        for (const u32 dut : {1, 3}) rig.Chip(dut).SetByte(5, 0, 1024, 0);
        for (const u32 dut : {2, 3}) rig.Chip(dut).SetByte(5, 0, 1024 + 2, 0);
        // The mark position of 1 must have no effect on the programs. Indexing the map gives 0 for
        // a block that was not found, which is what the cases without a bad DUT expect.
        EXPECT_EQ(Scan(rig.Use<SpecialMark<>>().Set("BB: mark position", 1))[5], bad_duts)
            << testing::PrintToString(program);
    }
}

TEST(SpecialMarks, InFlagModeMatchOneValue) {
    SpecialMark<>::program = {SBBM_AND_LOW, SBBM_END};
    {
        NandRig rig;
        rig.Use<SpecialMark<>>().Set("Bad Block Flag Type", 1).Set("Special BB flag", 0x3C);
        rig.Chip(0).SetByte(5, 0, 1024, 0x3C);
        // A byte of 0x00 would be a mark in the ordinary mode, but here it differs from the flag
        // 0x3C and the block stays good.
        rig.Chip(1).SetByte(5, 0, 1024, 0x00);
        rig.Chip(3).SetId(0, 0);
        // The result is ignored, since DUT 3 has lost its ID. The findings on the other devices
        // are what counts.
        rig.Run({});
        EXPECT_THAT(Recorder::found, ElementsAre(Pair(5, 0b0001)));
    }
    NandRig rig;
    EXPECT_TRUE(rig.Use<SpecialMark<>>().Set("Bad Block Flag Type", 1).EndsInError(552, "Cannot find Special BB mark"));
    EXPECT_FALSE(rig.Host().IsPowered());
}

TEST(SpecialMarks, AreKeptOutOfTheImage) {
    const std::vector<u16> both{SBBM_AND_LOW, SBBM_SKIP, SBBM_AND_LOW, SBBM_END};
    std::vector<u16> beyond_the_page(40, SBBM_SKIP);
    // The test word comes after 40 skips and so points at spare byte 40, while the spare area has
    // 32 bytes. Neither the scan nor the image check may find a mark there.
    beyond_the_page.push_back(SBBM_OR_LOW);

    SpecialMark<>::program = both;
    SpecialMark<TaggingScheme>::program = {SBBM_OR_LOW, SBBM_OR_LOW, SBBM_OR_LOW, SBBM_END};
    // Bytes 0 and 1 are low but byte 2 is not, so the AND of bytes 0 and 2 finds no mark and the
    // image is accepted.
    EXPECT_TRUE(NandRig().Use<SpecialMark<>>().Patch(1, 0, 1024, {0x00, 0x00}).Run());
    EXPECT_TRUE(NandRig()
                    .Use<SpecialMark<>>()
                    .Patch(1, 0, 1024, {0x00, 0xFF, 0x00})
                    .EndsInError(553, "Datafile has invalid bad block mark: blk=1, page=0 BBmark != NULL i =  3\n"));
    // The OR program decides at byte 1 already. The i in the message is one past the deciding
    // word, hence 2 here and 3 for the AND above. With pages served per DUT, the message also
    // names the skt.
    EXPECT_TRUE(
        NandRig()
            .Use<SpecialMark<TaggingScheme>>()
            .Patch(1, 1, 1025, {0x00})
            .EndsInError(553, "Datafile has invalid bad block mark: blk=1, page=1 skt=0 BBmark != NULL i =  2\n"));
    SpecialMark<>::program = beyond_the_page;
    EXPECT_TRUE(NandRig().Use<SpecialMark<>>().Run());
}

// A block is bad where byte 2 of its page 3 is not erased. A byte 3 that is not erased cannot be judged.
class PageCheckScheme : public Recorder {
public:
    using Recorder::Recorder;
    int BB_QueryStyle() override { return BBMARK_PAGECHECK; }
    int BB_MarkGetNumPages(int /*blk*/) override { return 1; }

    int BB_InitialHandleBBMark() override {
        // The scan runs again at power-down. Old entries would make the table longer than the
        // device has blocks, and the copy in BB_GetBadBlockInfo relies on its not being longer.
        m_table.clear();
        return 1;
    }

    int BB_MarkQueryPage(int /*index*/, int /*blk*/, int& page, std::span<u16> expected, std::span<u16> mask) override {
        page = 3;
        std::ranges::fill(expected, 0x00FF);
        std::ranges::fill(mask, 0xFF00);
        return 1;
    }

    int BB_MarkAnalyzePageResult(int /*index*/, int /*blk*/, std::span<const u16> result) override {
        // The result words are DUT masks of the bytes that did not match. One entry is added per
        // block, in block order, so that the index in the table is the block number.
        m_table.push_back(static_cast<u8>(result[2]));
        // The low byte names the DUTs on which the block is bad, the high byte those that cannot
        // be judged. Byte 3 low on DUT 1 gives 0x0200, which makes the scan fail.
        return result[2] | result[3] << 8;
    }

    bool BB_GetBadBlockInfo(Bytes bb_info) override {
        std::ranges::copy(m_table, bb_info.begin());
        // A scan that did not reach every block leaves the table short and is refused.
        return m_table.size() == bb_info.size();
    }

private:
    Buffer m_table;
};

// The first and the last byte of page 2 of blocks 0 and 14 each name a bad block.
class TableScheme : public Recorder {
public:
    // Tests set it to 16, one past the last block of the device, to make reading the table fail.
    static inline int second_block = 14;

    using Recorder::Recorder;
    int BB_QueryStyle() override { return BBMARK_TABLE; }
    int BB_TableGetNumPages() override { return 2; }

    int BB_TableQueryPage(int index, int& blk, int& page) override {
        blk = index == 0 ? 0 : second_block;
        page = 2;
        return 1;
    }

    int BB_TableAnalyzeResult(int index, const PerDut<std::span<const u16>>& bufs) override {
        for (u32 dut : kDuts) {
            // The low byte of each word is taken as a block number. An erased 0xFF sets entry 255,
            // which is beyond the 16 blocks that are copied out, so a page that names nothing adds
            // no bad block.
            for (const u16 word : {bufs[dut].front(), bufs[dut].back()}) m_table[word & 0xFF] |= DutBit(dut);
        }
        // The table counts as complete after its second page, so that a scan cut off after the
        // first is not taken for a full answer.
        m_complete = index == 1;
        return 1;
    }

    bool BB_GetBadBlockInfo(Bytes bb_info) override {
        std::copy_n(m_table.begin(), bb_info.size(), bb_info.begin());
        return m_complete;
    }

private:
    std::array<u8, 256> m_table{};
    bool m_complete = false;
};

TEST(ScanStyles, ReplaceTheMarksOnlyWhenTheJobAsks) {
    for (const sim::Geometry& geometry : {kTinyDevice, kTinySmallPage}) {
        // Each chip carries evidence for a different style, so the one block found tells which
        // style ran: 4 for the marks, 7 for the page check, 9 and 10 for the table. The second
        // table page, in block 14, lies on the second die.
        const auto scan = [&]<typename Scheme>(u32 detection) {
            NandRig rig(Path::Cycles, geometry);
            rig.TwoDies().Use<Scheme>().Set("bad block detection", detection);
            rig.Chip(0).MarkFactoryBad(4);
            rig.Chip(1).SetByte(7, 3, 2, 0x00);
            rig.Chip(2).SetByte(0, 2, 0, 9);
            rig.Chip(3).SetByte(14, 2, geometry.PageBytes() - 1, 10);
            return Scan(rig);
        };
        TableScheme::second_block = 14;
        EXPECT_THAT(scan.operator()<PageCheckScheme>(0), ElementsAre(Pair(4, 0b0001)));
        // A scheme without a style of its own gets the ordinary marks even when the job asks for
        // the scheme's.
        EXPECT_THAT(scan.operator()<Recorder>(1), ElementsAre(Pair(4, 0b0001)));
        EXPECT_THAT(scan.operator()<PageCheckScheme>(1), ElementsAre(Pair(7, 0b0010)));
        EXPECT_THAT(scan.operator()<TableScheme>(1), ElementsAre(Pair(9, 0b0100), Pair(10, 0b1000)));
        TableScheme::second_block = 16;
        EXPECT_THAT(scan.operator()<TableScheme>(2), ElementsAre(Pair(4, 0b0001)));
    }
}

TEST(ScanStyles, ThatFailEndTheJobOrFallBackToTheMarks) {
    for (const u32 detection : {1, 2}) {
        NandRig rig;
        rig.Use<PageCheckScheme>().Set("bad block detection", detection);
        rig.Chip(0).MarkFactoryBad(4);
        // Byte 3, not byte 2, is spoilt here, which the scheme answers with a block that it cannot
        // judge.
        rig.Chip(1).SetByte(7, 3, 3, 0x00);
        if (detection == 1) {
            EXPECT_TRUE(rig.EndsInError(553, "Unknown error calling BadBlockMemUpdate"));
            // The scan failure is reported for all DUTs, although the page of DUT 1 alone caused
            // it.
            EXPECT_EQ(rig.Failures().at(0), (sim::FailureReport{Op::BB_SCAN, kAllDuts, 0, 0}));
        } else {
            EXPECT_THAT(Scan(rig), ElementsAre(Pair(4, 0b0001)));
            EXPECT_THAT(rig.Events(), Contains("Use BBMARK_DEFAULT BB mark style As error met\n"));
        }
    }
}

TEST(SafetyIdCheck, CatchesADeviceThatStopsAnsweringUnlessItIsOff) {
    for (const u32 off : {0, 1}) {
        NandRig rig;
        rig.Set("forcely close safety ID check", off).PowerUp();
        EXPECT_EQ(std::ranges::count(rig.Events(), "StdNand::IDCheckLoop: count = 256"), 1 - off);
        // The IDs change after power-up has passed, so the check during the power-down scan is the
        // one to notice. The mask 0b0101 is DUTs 0 and 2, which the event lists as sockets 2 and
        // 4.
        for (const u32 dut : {0, 2}) rig.Chip(dut).SetId(0xEC, 0x00);
        rig.Programmer().PowerDown();
        if (off != 0) {
            EXPECT_THAT(rig.Failures(), IsEmpty());
            continue;
        }
        EXPECT_THAT(rig.Failures(), ElementsAre(sim::FailureReport{Op::ID_CHECK, 0b0101, 0, 0xDA}));
        EXPECT_THAT(rig.Events(),
                    Contains("StdNand::BadBlockMemUpdate(): ID read failed at blk=0 on socket(s): 2, 4, "));
    }
}

TEST(ZeroFill, CoversTheMarkPagesOfBadBlocksOnTheirOwnDeviceAndDie) {
    for (const sim::Geometry& geometry : {kTinyDevice, kTinySmallPage}) {
        NandRig rig(Path::Cycles, geometry);
        rig.TwoDies().Set("Fill00 to Initial BB", 1).Set("BB: mark position", 2);
        // The mark sits in page 1 alone, yet pages 0 and 1 are both to be filled. Block 6 is on
        // the second die, so a fill sent to the wrong die would show up as other written pages.
        for (const u32 dut : {0, 3}) rig.Chip(dut).MarkFactoryBad(6, 1, geometry.main_bytes + 2, 0x7F);
        ASSERT_TRUE(rig.Run({}));
        for (const u32 dut : {0, 3}) {
            EXPECT_THAT(rig.Chip(dut).WrittenPages(), ElementsAre(sim::PageAddress{6, 0}, sim::PageAddress{6, 1}));
            EXPECT_THAT(rig.Page(dut, 6, 0), SamePage(rig.Filled(0x00)));
            EXPECT_THAT(rig.Page(dut, 6, 1), SamePage(rig.Filled(0x00)));
        }
        EXPECT_THAT(rig.WrittenBlocks(1), IsEmpty());
    }
}

// Declares block 2 bad on DUTs 1 and 2, and a block that the device does not have on DUT 1.
template <MARK_BAD_E kAnswer, int kMarkPages = 3>
class MarkingScheme : public SkipScheme {
public:
    using SkipScheme::SkipScheme;

    MARK_BAD_E GetBlocksToMarkBad(PerDut<int>& counts, PerDut<const u32*>& lists, Bytes mark_page,
                                  int& mark_pages) override {
        static constexpr std::array<u32, 2> kBlocks{2, 16};
        // The counts decide how much of the shared list each DUT uses: DUT 1 takes both entries,
        // blocks 2 and 16, and DUT 2 the first alone. The list is static because its pointers are
        // used after the return.
        counts = {0, 2, 1, 0};
        lists.fill(kBlocks.data());
        mark_page[m_page_size] = 0x0F;
        mark_pages = kMarkPages;
        return kAnswer;
    }
};

TEST(NewBadBlocks, AreSkippedAndMarkedWhereTheyHaveNoMarkYet) {
    NandRig rig;
    rig.TwoDies().Use<MarkingScheme<MARK_BAD_WRITE>>().Chip(2).MarkFactoryBad(2);
    // Short image ranges make the shifted blocks cross from one range to the next.
    rig.Host().Script().range_blocks = 2;
    ASSERT_TRUE(rig.Run());

    Buffer mark = rig.Filled(0xFF);
    mark[1024] = 0x0F;
    for (u32 page = 0; page < 3; ++page) EXPECT_THAT(rig.Page(1, 2, page), SamePage(mark));
    EXPECT_EQ(rig.Chip(1).ProgramCount(2), 3U);
    // DUT 2 brought a mark on block 2 along, so nothing may be programmed there, while the block
    // is skipped as on DUT 1.
    EXPECT_EQ(rig.Chip(2).ProgramCount(2), 0U);
    EXPECT_TRUE(rig.Holds(0, 2, 2) && rig.Holds(1, 3, 2) && rig.Holds(2, 3, 2));
}

TEST(NewBadBlocks, AreMarkedNoFurtherThanTheirLastPage) {
    NandRig rig;
    // The extra parentheses keep the macro from splitting its argument at the comma of the
    // template. Nine mark pages are asked for, and the block has eight.
    ASSERT_TRUE((rig.Use<MarkingScheme<MARK_BAD_WRITE, kTinyDevice.pages_per_block + 1>>().Run()));
    EXPECT_EQ(rig.Chip(1).ProgramCount(2), kTinyDevice.pages_per_block);
    EXPECT_TRUE(rig.Holds(1, 3, 2));
}

// The zero fill is for the bad blocks that a device brings along. The power-down check scans again, and must leave
// a block alone that the job has marked: its later pages already hold what the scheme wrote there.
TEST(NewBadBlocks, AreNotZeroFilledByThePowerDownCheck) {
    NandRig rig;
    rig.Set("Fill00 to Initial BB", 1).Use<MarkingScheme<MARK_BAD_WRITE>>();
    ASSERT_TRUE(rig.Run());
    Buffer mark = rig.Filled(0xFF);
    mark[1024] = 0x0F;
    for (u32 page = 0; page < 3; ++page) EXPECT_THAT(rig.Page(1, 2, page), SamePage(mark));
    // Two more programs, of pages 0 and 1, would show that the fill had run.
    EXPECT_EQ(rig.Chip(1).ProgramCount(2), 3U);
}

// A block that the job marks and zero-fills gets what both leave, each page programmed once and in order.
TEST(NewBadBlocks, ThatAreAlsoZeroFilledTakeEachPageOnce) {
    NandRig rig;
    rig.Set("Fill bad block with zero", 1).Use<MarkingScheme<MARK_BAD_WRITE>>();
    ASSERT_TRUE(rig.Run());
    Buffer mark = rig.Filled(0xFF);
    mark[1024] = 0x0F;
    EXPECT_THAT(rig.Page(1, 2, 0), SamePage(rig.Filled(0x00)));
    EXPECT_THAT(rig.Page(1, 2, 1), SamePage(rig.Filled(0x00)));
    EXPECT_THAT(rig.Page(1, 2, 2), SamePage(mark));
    // The fill covers pages 0 and 1 and the mark pages 0 to 2. Done one after the other they would
    // take five programs and write two pages twice.
    EXPECT_EQ(rig.Chip(1).ProgramCount(2), 3U);
}

TEST(NewBadBlocks, MayBeRecordedWithoutAMark) {
    NandRig rig;
    ASSERT_TRUE(rig.Use<MarkingScheme<MARK_BAD_RECORD_ONLY>>().Run());
    // The four image blocks skip block 2 and end in block 4, and block 2 itself stays unwritten.
    EXPECT_THAT(rig.WrittenBlocks(1), ElementsAre(0, 1, 3, 4));

    // Starting another cycle without a power-down in between ends in this error.
    rig.PowerUp();
    EXPECT_TRUE(rig.EndsInError(553, "Memory Leak Detected"));
}

// The marks are written by the first program, and the target reads them, so a verify wants them there. The chips
// are fresh, or programmed with the marks taken off again.
TEST(NewBadBlocks, AreDueOnceACycleProgramsOrVerifies) {
    struct Case {
        std::vector<Operation> operations;
        bool programmed;
        std::vector<std::string> verdicts;
    };
    const std::vector<std::string> passes(4, "pass");
    const Case cases[] = {
        {{Operation::Erase}, false, passes},
        {{Operation::BlankCheck}, false, passes},
        {{Operation::Erase, Operation::BlankCheck}, false, passes},
        {{Operation::Verify}, true, {"pass", "read 0/0", "read 0/0", "pass"}},
        {{Operation::Read, Operation::Verify}, true, passes},
    };
    for (const Case& test : cases) {
        NandRig rig;
        rig.Use<MarkingScheme<MARK_BAD_WRITE>>();
        if (test.programmed) {
            ASSERT_TRUE(rig.Run());
            for (u32 dut : {1, 2}) {
                // Block 2 holds nothing but the mark pages on these DUTs, so blanking them takes
                // the marks off and leaves the image data, in blocks 0, 1, 3 and 4, as it was.
                for (u32 page = 0; page < 3; ++page) rig.Chip(dut).SetPage(2, page, rig.Filled(0xFF));
            }
        }
        // The result is not checked here, because one of the cases expects failures. With a read
        // before it, the same verify passes without the marks.
        rig.Run(test.operations);
        EXPECT_THAT(rig.Verdicts(), testing::ElementsAreArray(test.verdicts))
            << test.operations.size() << " operations, programmed " << test.programmed;
    }
}

TEST(NewBadBlocks, WhoseMarkDoesNotTakeFailTheirDeviceEvenAfterAStoppedRead) {
    NandRig rig;
    rig.Use<MarkingScheme<MARK_BAD_WRITE>>().PowerUp();
    rig.Host().Script().stop_after = 0;
    ASSERT_EQ(rig.Programmer().Run(Operation::Read), ALG_ABORTED);
    rig.Programmer().PowerDown();
    // Otherwise the next run would be stopped at its first query as well.
    rig.Host().Script().stop_after.reset();

    rig.NewChips();
    // The program seems to work but changes nothing, on any page of block 2. The failure must
    // therefore come from reading the mark back, which the verdict shows as a read.
    rig.Chip(1).Inject({Fault::On::Program, Fault::Effect::DoesNothing, 2, std::nullopt});
    rig.Run();
    EXPECT_THAT(rig.Verdicts(), ElementsAre("pass", "read 0/0", "pass", "pass"));
}

// Has a blank block pre-programmed straight after the fill.
class FillingScheme : public SkipScheme {
public:
    using SkipScheme::SkipScheme;
    int FillBadBlocksWithZeros() override { return 1; }
    int EraseBadBlockBeforeFillWithZeros() override { return 1; }
    u32 GetNumBlocksPreProg() override { return 1; }
    ServedPage PageDataGet(u32, u32, ImagePageInfo&) override { return ServedPage::Shared(BlankPage()); }

    u32 GetPreProgBlock(u32 /*index*/, PhysBlocks& phys) override {
        // Every DUT gets block 15. PageDataGet serves a blank page whatever block it is asked for,
        // so the pre-programming needs no image data.
        phys.fill(15);
        return kNoBlock;
    }
};

TEST(Fill, ZeroesTwoPagesOfEachBadBlockAndLeavesTheOtherDevicesAlone) {
    for (const bool by_scheme : {false, true}) {
        NandRig rig;
        by_scheme ? rig.Use<FillingScheme>() : rig.Set("Fill bad block with zero", 1);
        rig.job.program_blocks = {{0, 3}};
        rig.Chip(0).SetByte(9, 4, 0, 0x11);
        rig.Chip(1).SetByte(9, 4, 0, 0x11);
        rig.Chip(1).SetByte(9, 0, 1024, 0x7F);
        rig.Chip(2).SetByte(10, 0, 1024, 0x7F);
        // The fill of block 10 fails on its second page, and the run must pass all the same: a bad
        // block that does not take the zeros is no reason to reject its device.
        rig.Chip(2).Inject({Fault::On::Program, Fault::Effect::Fails, 10, 1});
        ASSERT_TRUE(rig.Run({Operation::Program}));

        EXPECT_THAT(rig.Page(1, 9, 0), SamePage(rig.Filled(0x00)));
        EXPECT_THAT(rig.Page(1, 9, 1), SamePage(rig.Filled(0x00)));
        EXPECT_EQ(rig.Chip(1).ProgramCount(9), 2U);
        // The scheme asks for an erase before the fill, which clears the old byte in page 4. The
        // job's setting fills without one, so the byte stays.
        EXPECT_EQ(rig.Chip(1).IsPageErased(9, 4), by_scheme);
        EXPECT_EQ(rig.Page(0, 9, 4)[0], 0x11);
        // Block 9 is good on DUT 0, so the fill of the same block on DUT 1 must neither erase nor
        // program it.
        EXPECT_EQ(rig.Chip(0).ProgramCount(9), 0U);
    }
}

TEST(Fill, ThatIsStoppedLeavesEveryBadBlockMarked) {
    for (const u32 queries : {0, 1, 2}) {
        NandRig rig;
        for (const u32 block : {9, 10}) rig.Chip(1).MarkFactoryBad(block);
        rig.Use<FillingScheme>().PowerUp();
        // The queries already made at power-up are added, so the stop comes at the first, second
        // or third query of the program itself. The scheme erases before it fills, and a stop
        // between the two would leave a bad block without any mark.
        rig.Host().Script().stop_after = rig.Host().Log().stop_queries + queries;
        EXPECT_EQ(rig.Programmer().Run(Operation::Program), ALG_ABORTED);
        EXPECT_THAT(rig.WrittenBlocks(1), ElementsAre(9, 10)) << queries;
    }
}

TEST(SpareMarks, GoIntoEveryPageOfABadBlockUnderScheme88) {
    for (const u32 spare_bytes : {64, 32}) {
        NandRig rig(Path::Cycles, {16, 8, 2048, spare_bytes, 8, 4});
        rig.Use<Recorder>(88).Chip(1).SetByte(9, 0, 2048, 0x00);
        ASSERT_TRUE(rig.Run());

        Buffer mark = rig.Filled(0xFF);
        // The marks repeat every 16 bytes from byte 5: at 5, 21, 37 and 53 with 64 spare bytes,
        // and at 5 and 21 with 32.
        for (u32 at = 5; at < spare_bytes; at += 16) mark[2048 + at] = 0x00;
        // Page 0 is left out, as it already carries the mark that the chip came with.
        for (u32 page = 1; page < 8; ++page) EXPECT_THAT(rig.Page(1, 9, page), SamePage(mark));
        EXPECT_TRUE(rig.Chip(0).IsPageErased(9, 1));
    }
    EXPECT_TRUE(NandRig().Use<Recorder>(88).EndsInError(552, "MarkBadBlock() can only run with large page device!"));
}

}  // namespace
}  // namespace nandgang::test
