// Erase, blank check, program, verify and read on sound chips of every kind.
#include "NandRig.h"

namespace nandgang::test {
namespace {

// Runs each TEST_P of this suite once per path; GetParam() tells which one.
RUN_ON_BOTH_PATHS(Operations);

// One kind of device to run the layout test on. The change is a plain function pointer, so its
// lambdas cannot capture, and it does nothing unless given.
struct Variant {
    const char* name;
    sim::Geometry geometry;
    void (*change)(NandRig& rig) = [](NandRig&) {};
};

// Raises the address length in the device record and in the simulated chip together. With only one
// of them changed, the two would disagree on where an address ends.
void AddRowCycle(NandRig& rig) {
    ++rig.device.nand.AleStyle;
    ++rig.device.chip.row_cycles;
}

void SetEveryQuirk(NandRig& rig) {
    using namespace flags_a;
    using namespace flags_b;
    // FlagsA and FlagsC are added to, so that what the rig has set before stays, while FlagsB is
    // replaced. The shift binds tighter than the bar: 5 is the number of the ready bit, and bit 5
    // is the 0x20 that the chip is given below.
    rig.device.parms.FlagsA |= kMaskedWrites | kMaskedAddressCycles | kStatusAfterEachPage | kToggleCeBeforeAddress |
                               kOwnReadyBit | 5 << kReadyBitShift;
    rig.device.parms.FlagsB = kResetBeforeProgram | kResetAfterIdRead | kResetBeforeRead | kResetOnceAfterErase |
                              kResetAfterVerifyBlock | kWriteFfOnSocketChange | kResetBeforeMarkRead;
    rig.device.parms.FlagsC |= flags_c::kRepeatCommandAtPoll | flags_c::kMaskedVerifyAddress;
    rig.device.chip.ready_bit = 0x20;
}

const Variant kVariants[] = {
    {"large pages", kTinyDevice},
    {"large pages, 16 bits", kTinyDevice16},
    {"small pages", kTinySmallPage},
    {"small pages, 16 bits", kTinySmallPage16},
    {"a page of an odd size", {16, 8, 1024, 31, 8, 4}},
    {"five address cycles", kTinyDevice, AddRowCycle},
    {"small pages, four address cycles", kTinySmallPage, AddRowCycle},
    {"a standard adapter", kTinyDevice, [](NandRig& rig) { rig.UseStandardAdapter(); }},
    {"two dies", kTinyDevice, [](NandRig& rig) { rig.TwoDies(); }},
    {"two dies, a standard adapter", kTinyDevice, [](NandRig& rig) { rig.TwoDies().UseStandardAdapter(); }},
    {"every quirk", kTinyDevice, SetEveryQuirk},
    {"two dies, every quirk", kTinyDevice, [](NandRig& rig) { SetEveryQuirk(rig.TwoDies()); }},
};

// With two dies, the bad blocks put image blocks 1 and 2 on different dies from DUT to DUT.
TEST_P(Operations, LayTheImageAroundEachChipsBadBlocks) {
    const PerDut<std::vector<u32>> bad_blocks{{{2}, {}, {1, 2}, {3, 15}}};
    // Where image blocks 0 to 3 end up once the bad ones are stepped over. On DUT 2 blocks 1 and 2
    // are bad, so image blocks 1, 2 and 3 move to 3, 4 and 5. The bad block 15 of DUT 3 lies
    // behind the image and moves nothing.
    const PerDut<std::array<u32, kPatternBlocks>> places{{{0, 1, 3, 4}, {0, 1, 2, 3}, {0, 3, 4, 5}, {0, 1, 2, 4}}};
    for (const Variant& variant : kVariants) {
        for (const bool per_socket : {false, true}) {
            SCOPED_TRACE(testing::Message() << variant.name << (per_socket ? ", per socket" : ", shared"));
            NandRig rig(GetParam(), variant.geometry);
            variant.change(rig);
            if (per_socket) rig.Use<TaggingScheme>();
            for (u32 dut : kDuts) {
                for (const u32 block : bad_blocks[dut]) rig.Chip(dut).MarkFactoryBad(block);
                // Dirt in block 4, which DUTs 0, 2 and 3 need for the image. Without an erase
                // first, their data could not go in.
                rig.Chip(dut).SetByte(4, 5, 6, 0x00);
            }

            ASSERT_TRUE(rig.Run());
            for (u32 dut : kDuts) {
                for (u32 block = 0; block < kPatternBlocks; ++block) {
                    EXPECT_TRUE(rig.Holds(dut, places[dut][block], block, per_socket)) << dut << " " << block;
                }
                // A bad block must be neither erased nor programmed, or its factory mark could be
                // lost.
                for (const u32 block : bad_blocks[dut]) {
                    EXPECT_EQ(rig.Chip(dut).EraseCount(block) + rig.Chip(dut).ProgramCount(block), 0U);
                }
                EXPECT_THAT(rig.Chip(dut).Overwrites(), IsEmpty());
            }

            // A read brings back what DUT 0 holds.
            Buffer changed = rig.ImagePage(2, 6);
            changed[TaggingScheme::kTagOffset] = 0;
            // Inverting the byte makes it differ from the image whatever it was.
            changed[100] ^= 0xFF;
            // Block 3 of DUT 0 holds image block 2, because its block 2 is bad.
            rig.Chip(0).SetPage(3, 6, changed);
            ASSERT_TRUE(rig.Run({Operation::Read}));
            EXPECT_THAT(rig.ImagePage(2, 6), SamePage(changed));
            // The image now comes from DUT 0 itself, so the comparison needs no tag even in the
            // run per socket.
            for (u32 block = 0; block < kPatternBlocks; ++block) EXPECT_TRUE(rig.Holds(0, places[0][block], block));
        }
    }
}

TEST_P(Operations, ReachRowsThatNeedTheThirdAddressByte) {
    // Block 4100 of 16 pages starts at row 65600, or 0x10040, which takes a third byte. If that
    // byte were dropped, the data would go to row 64, in block 4, and the list of written blocks
    // would show it.
    NandRig rig(GetParam(), {4200, 16, 512, 16, 8, 4});
    rig.job.program_blocks = rig.job.erase_blocks = {{4100, 4100}};
    rig.Patch(4100, 15, 0, {0x12, 0x34}).Chip(1).MarkFactoryBad(7);
    ASSERT_TRUE(rig.Run());
    EXPECT_THAT(rig.WrittenBlocks(0), ElementsAre(4100));
    // The bad block 7 of DUT 1 pushes image block 4100 one further.
    EXPECT_TRUE(rig.Holds(1, 4101, 4100));
}

TEST_P(Operations, OnlyTheStandardPathAddsTheSectorOffset) {
    NandRig rig(GetParam());
    rig.device.nand.SectorOffset = 2;
    rig.job.program_blocks = {{3, 3}};
    ASSERT_TRUE(rig.Run());
    // With an offset of 2, image block 3 lands in block 1 when the algorithm works without the
    // engine, and stays in block 3 with it.
    EXPECT_THAT(rig.WrittenBlocks(0), ElementsAre(GetParam() == Path::Engine ? 3 : 1));
}

TEST(Engine, IsLeftAloneWhenTheDeviceSaysSo) {
    NandRig rig(Path::Engine);
    rig.device.parms.FlagsC = flags_c::kNoSpeedUp;
    // The last page of block 1 fails, but the failure shows as 2/0: on this path the result of a
    // page is seen at the page after it.
    rig.Chip(0).Inject({Fault::On::Program, Fault::Effect::Fails, 1, 7});
    rig.Run();
    EXPECT_THAT(rig.Verdicts(), ElementsAre("program 2/0", "pass", "pass", "pass"));
    EXPECT_THAT(rig.debug, Not(HasSubstr("_SM()")));
}

TEST(Interrupts, AreMaskedOnlyWhereTheDeviceAsks) {
    const auto times_masked = [](u32 bus_flags, u32 organisation_flags) {
        NandRig rig;
        rig.device.parms.FlagsA |= bus_flags;
        rig.device.parms.FlagsC = organisation_flags;
        // A single block of 8 pages keeps the counts below easy to foresee.
        rig.job.program_blocks = {{0, 0}};
        EXPECT_TRUE(rig.Run());
        return rig.Programmer().GetBoard().TimesMasked();
    };
    EXPECT_EQ(times_masked(0, 0), 0U);
    // One masked stretch for each page programmed, and in the next line one for each page
    // verified.
    EXPECT_EQ(times_masked(flags_a::kMaskedWrites, 0), kTinyDevice.pages_per_block);
    EXPECT_EQ(times_masked(0, flags_c::kMaskedVerifyAddress), kTinyDevice.pages_per_block);
    EXPECT_GT(times_masked(flags_a::kMaskedAddressCycles, 0), 0U);
}

std::vector<u32> ErasedBlocks(sim::NandChip& chip) {
    std::vector<u32> blocks;
    for (u32 block = 0; block < chip.Model().geometry.blocks; ++block) {
        if (chip.EraseCount(block) != 0) blocks.push_back(block);
    }
    return blocks;
}

TEST(Erase, TakesTheSelectionAndAllBeyondTheImageOrOnlyTheSchemesBlocks) {
    // Returns what was erased on DUT 3, where blocks 2 and 13 are bad and the job selects 1 and 2.
    const auto erased = [](u32 scheme, u32 flags) {
        NandRig rig;
        rig.device.parms.FlagsC = flags;
        rig.job.erase_blocks = {{1, 2}};
        rig.Chip(3).MarkFactoryBad(2);
        rig.Chip(3).MarkFactoryBad(13);
        EXPECT_TRUE(rig.Set(sim::kSchemeSetting, scheme).Set("Check BB Marker In DataFile", 0).Run({Operation::Erase}));
        return ErasedBlocks(rig.Chip(3));
    };
    // Skip leaves the image 12 of the 16 blocks, so blocks 12 to 15 are erased besides the
    // selection, less the bad 2 and 13.
    EXPECT_THAT(erased(scheme::BBMgr_Skip, 0), ElementsAre(1, 12, 14, 15));
    // Now the selection is taken as image blocks: 1 lies in block 1, and 2 lies in block 3 behind
    // the bad one.
    EXPECT_THAT(erased(scheme::BBMgr_Skip, flags_c::kEraseSchemeBlocksOnly), ElementsAre(1, 3));
    // Without a scheme the image fills the device, so nothing lies beyond it, and the bad block 2
    // is erased like any other.
    EXPECT_THAT(erased(scheme::BBMgr_None, 0), ElementsAre(1, 2));
}

// Block 1 has no place on DUT 1, block 2 on DUTs 0 and 2, block 3 on any. The numbers would wrap onto block 0.
class HoleyScheme : public SkipScheme {
public:
    using SkipScheme::SkipScheme;

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override {
        phys.fill(logical);
        // The first number past the device, 0x10000 and kNoBlock are three ways to say that there
        // is no place. Each has to be caught before it is turned into an address.
        if (logical == 1) phys[1] = m_dev_blocks;
        if (logical == 2) phys[0] = phys[2] = 0x10000;
        if (logical == 3) phys.fill(kNoBlock);
    }
};

NandRig& BlankImageBlock(NandRig& rig, u32 block) {
    return rig.Patch(block, 0, 0, Buffer(kTinyDevice.BlockBytes(), 0xFF));
}

TEST_P(Operations, ABlockWithNoPlaceIsSatOutWhileItIsBlank) {
    for (const bool two_dies : {false, true}) {
        NandRig rig(GetParam());
        if (two_dies) rig.TwoDies();
        // Makes the erase follow the scheme's places. Otherwise the erase counts below would not
        // match the visits.
        rig.device.parms.FlagsC |= flags_c::kEraseSchemeBlocksOnly;
        // Image block 4 lies behind the pattern. This byte gives it data, to show that work goes
        // on after the blocks that were sat out.
        rig.Use<HoleyScheme>().Patch(4, 7, 0, {0x44});
        for (const u32 block : {1, 2, 3}) BlankImageBlock(rig, block);
        ASSERT_TRUE(rig.Run());

        // One row for each DUT and one column for each image block. A 0 stands where the scheme
        // has no place; where there is one, the blank block is still erased once and programmed
        // with all 8 pages.
        const PerDut<std::array<u32, 5>> visits{{{1, 1, 0, 0, 1}, {1, 0, 1, 0, 1}, {1, 1, 0, 0, 1}, {1, 1, 1, 0, 1}}};
        for (u32 dut : kDuts) {
            EXPECT_TRUE(rig.Holds(dut, 0, 0) && rig.Holds(dut, 4, 4));
            for (u32 block = 0; block < 5; ++block) {
                EXPECT_EQ(rig.Chip(dut).EraseCount(block), visits[dut][block]);
                EXPECT_EQ(rig.Chip(dut).ProgramCount(block), 8 * visits[dut][block]);
            }
        }

        // A read takes DUT 0 as its source. It finds 0x11 in block 1, but has no place for block 2
        // and fills that with 0xFF instead of turning to the 0x22 on DUT 1.
        rig.Chip(0).SetByte(1, 2, 0, 0x11);
        rig.Chip(1).SetByte(2, 2, 0, 0x22);
        ASSERT_TRUE(rig.Run({Operation::Read}));
        EXPECT_EQ(rig.ImagePage(1, 2)[0], 0x11);
        EXPECT_THAT(rig.ImagePage(2, 2), SamePage(rig.Filled(0xFF)));
    }
}

TEST_P(Operations, DataWithNoPlaceFailsItsSocket) {
    NandRig rig(GetParam());
    rig.Use<HoleyScheme>();
    // Blocks 2 and 3 are blank but for the last byte of page 2/5. DUTs 0 and 2 therefore get
    // through pages 0 to 4 of block 2 and fail at page 5, while DUT 1 fails at the first page of
    // block 1.
    BlankImageBlock(BlankImageBlock(rig, 2), 3).Patch(2, 5, kTinyDevice.PageBytes() - 1, {0xFE});
    rig.Run();
    EXPECT_THAT(rig.Verdicts(), ElementsAre("program 2/5", "program 1/0", "program 2/5", "pass"));
    EXPECT_TRUE(rig.Holds(3, 1, 1) && rig.Holds(3, 2, 2));

    rig.NewChips();
    // The new chips hold nothing in block 0, so the verify must not look there.
    rig.Host().SectorFlagSet(PROGRAM_LIST, 0, false);
    // DUT 1 is left out because the scheme has no place there for block 1.
    for (const u32 dut : {0, 2, 3}) {
        for (u32 page = 0; page < 8; ++page) rig.Chip(dut).SetPage(1, page, rig.ImagePage(1, page));
    }
    // The only page of block 2 with data. The rest of it is blank in the image and on the fresh
    // chip alike.
    rig.Chip(3).SetPage(2, 5, rig.ImagePage(2, 5));
    rig.Run({Operation::Verify});
    EXPECT_THAT(rig.Verdicts(), ElementsAre("verify 2/5", "verify 1/0", "verify 2/5", "pass"));
}

TEST_P(Operations, DataWithNoPlaceOnAnySocketEndsTheProgram) {
    NandRig rig(GetParam());
    rig.job.program_blocks = {{3, 4}};
    rig.Use<HoleyScheme>().PowerUp();
    // Called directly to see the return code. Block 3 has no place on any DUT, so nobody is left
    // for block 4.
    EXPECT_EQ(rig.Programmer().Run(Operation::Program), ALG_PROGRAM_FAIL);
    EXPECT_THAT(rig.Verdicts(), testing::Each("program 3/0"));
}

TEST_P(Operations, WhatTheSchemeSaysOfAFailedSocketDoesNotMatter) {
    NandRig rig(GetParam());
    rig.job.program_blocks = {{0, 1}};
    // DUT 1 drops out at the ID check. It is also the one without a place for block 1, which must
    // not be reported as a second failure.
    rig.TwoDies().Use<HoleyScheme>().Chip(1).SetId(0, 0);
    rig.Run();
    EXPECT_THAT(rig.Verdicts(), ElementsAre("pass", "id 0/0", "pass", "pass"));
    EXPECT_EQ(rig.Failures().size(), 1U);
}

// Cuts one byte off page 3. Programming and reading both go through PageDataGetRead, so they meet
// the same short buffer.
class ShortPageScheme : public SkipScheme {
public:
    using SkipScheme::SkipScheme;

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        return ServedPage::Shared(PageDataGetRead(blk, page, info));
    }
    Bytes PageDataGetRead(u32 blk, u32 page, ImagePageInfo& info) override {
        return ImagePage(blk, page, info).subspan(page == 3 ? 1 : 0);
    }
};

TEST_P(Operations, ABufferShorterThanThePageIsAnError) {
    for (const Operation operation : {Operation::Program, Operation::Read}) {
        NandRig rig(GetParam());
        rig.job.operations = {operation};
        EXPECT_TRUE(rig.Use<ShortPageScheme>().EndsInError(
            552, "The scheme's buffer for block 0, page 3 is shorter than 1056 words"));
        EXPECT_FALSE(rig.Host().IsPowered());
    }
}

// Leaves block 1 alone on every DUT and block 2 on DUT 0.
class SparingScheme : public SkipScheme {
public:
    using SkipScheme::SkipScheme;
    bool BBMDisturbBlankCheck() override { return true; }

    ServedPage PageDataGet(u32 blk, u32 /*page*/, ImagePageInfo& info) override {
        const ConstBytes last = ImagePage(blk, m_pages_per_block - 1, info);
        if (blk == 1 || !IsErased(last)) return ServedPage::Nothing();
        // An empty span leaves out DUT 0 alone, whereas Nothing() above leaves out all four.
        return ServedPage::PerSocket({blk == 2 ? ConstBytes{} : last, last, last, last});
    }
};

TEST_P(Operations, TheBlankCheckPassesOverBlocksThatTheSchemeLeavesAlone) {
    NandRig rig(GetParam());
    rig.TwoDies().Use<SparingScheme>();
    // DUT 0 has dirt in block 2, where it is spared, and in block 3, where it is not, so its
    // failure is 3/5. DUT 1 is dirty only in block 1 and passes. DUT 2 has the same dirt in block
    // 2 as DUT 0 but is not spared.
    rig.Chip(0).SetByte(2, 4, 0, 0);
    rig.Chip(1).SetByte(1, 4, 0, 0);
    rig.Chip(2).SetByte(2, 4, 0, 0);
    rig.Chip(0).SetByte(3, 5, 0, 0);
    rig.Run({Operation::BlankCheck});
    EXPECT_THAT(rig.Verdicts(), ElementsAre("blank 3/5", "pass", "blank 2/4", "pass"));
}

class ChipEccScheme : public SkipScheme {
public:
    using SkipScheme::SkipScheme;
    int QueryExpOnChipECCState(int blk) override { return blk == 1 ? 1 : 0; }
};

TEST_P(Operations, ASpareAreaThatTheChipFillsIsNotCompared) {
    NandRig rig(GetParam());
    // Byte 1024 is the first of the spare area and byte 1023 the last of the main area. In block 1
    // only the first may differ unnoticed; in block 2, where the chip fills in nothing, it counts
    // too.
    rig.Chip(0).FlipBits(1, 7, 1024, 0x01);
    rig.Chip(1).FlipBits(1, 7, 1023, 0x01);
    rig.Chip(2).FlipBits(2, 7, 1024, 0x01);
    rig.Use<ChipEccScheme>().Run();
    EXPECT_THAT(rig.Verdicts(), ElementsAre("pass", "verify 1/7", "verify 2/7", "pass"));
}

TEST_P(Operations, FreePagesAreSkippedAsTheJobSays) {
    const auto pages_programmed = [](const char* setting, bool per_socket) {
        NandRig rig(GetParam());
        if (per_socket) rig.Use<TaggingScheme>();
        rig.BlankImagePage(1, 2).BlankImagePage(1, 6).BlankImagePage(1, 7).BlankImagePage(1, 5);
        // One byte that is not 0xFF, at the very end, makes page 5 a page with data. A look at
        // only the start of the page would take it for free.
        rig.Patch(1, 5, kTinyDevice.PageBytes() - 1, {0xFE});
        EXPECT_TRUE(rig.Set(setting, 1).Run());
        // Block 1 has free pages 2, 6 and 7. The second figure is for the first block behind the
        // pattern, which is blank throughout.
        return std::vector{rig.Chip(0).ProgramCount(1), rig.Chip(0).ProgramCount(kPatternBlocks)};
    };
    EXPECT_THAT(pages_programmed("Neither", false), ElementsAre(8, 8));
    // Leaves out pages 2, 6 and 7.
    EXPECT_THAT(pages_programmed("Skip Free Pages", false), ElementsAre(5, 0));
    // Leaves out only 6 and 7, since page 2 has data behind it.
    EXPECT_THAT(pages_programmed("Skip Last Free Space", false), ElementsAre(6, 0));
    // Here each socket is served a page of its own, so a blank page in the shared image is no
    // reason to skip.
    EXPECT_THAT(pages_programmed("Skip Free Pages", true), ElementsAre(8, 8));
}

// Has no words for the last page of block 1.
class ShortBlockScheme : public SkipScheme {
public:
    using SkipScheme::SkipScheme;

    u32 NumWordsProgPerPageGet(u32 blk, u32 page) override {
        return blk == 1 && page == m_pages_per_block - 1 ? 0 : SkipScheme::NumWordsProgPerPageGet(blk, page);
    }
};

TEST_P(Operations, APageOfNoWordsIsPartOfTheFreeSpaceAtTheEndOfItsBlock) {
    const auto pages_programmed = [](const char* setting) {
        NandRig rig(GetParam());
        // Page 7 still has pattern data in the image but no words to program. Were it taken as
        // data, pages 5 and 6 would not be at the end of the block and the last case would give 7
        // instead of 5.
        rig.Use<ShortBlockScheme>().BlankImagePage(1, 5).BlankImagePage(1, 6);
        EXPECT_TRUE(rig.Set(setting, 1).Run());
        return rig.Chip(0).ProgramCount(1);
    };
    EXPECT_EQ(pages_programmed("Neither"), 7U);
    EXPECT_EQ(pages_programmed("Skip Free Pages"), 5U);
    EXPECT_EQ(pages_programmed("Skip Last Free Space"), 5U);
}

TEST_P(Operations, APageThatWasFreeIsProgrammedOnceTheImageHasDataInIt) {
    for (const char* setting : {"Skip Free Pages", "Skip Last Free Space"}) {
        NandRig rig(GetParam());
        // In this run block 6 is free and is passed over. That finding must not outlive the read
        // below, which brings data into the block.
        ASSERT_TRUE(rig.Set(setting, 1).Run());
        rig.Chip(0).SetByte(6, 7, 0, 0x42);
        ASSERT_TRUE(rig.Run({Operation::Read}));
        rig.NewChips();
        ASSERT_TRUE(rig.Run({Operation::Program}));
        EXPECT_EQ(rig.Page(3, 6, 7)[0], 0x42);
    }
}

// Wants one image block first, a different one for each set of devices, and then a table in block 14 or 15.
// It has no count before it has seen devices.
class PreProgramScheme : public SkipScheme {
public:
    using SkipScheme::SkipScheme;

    void NewDevicesNotify() override {
        SkipScheme::NewDevicesNotify();
        // The first set of devices gets image block 1 first, the second set image block 2.
        ++m_image_block;
        for (u32 dut : kDuts) m_table.Fresh(dut)[0] = static_cast<u8>(0xA0 + dut);
    }
    u32 GetNumBlocksPreProg() override { return m_image_block == 0 ? 0 : 2; }

    u32 GetPreProgBlock(u32 index, PhysBlocks& phys) override {
        if (index == 0) BlockNumTranslate(m_image_block, phys);
        if (index == 1) phys = {14, 15, 15, 14};
        // The table has no image block of its own, so it goes by the first number past the image.
        return index == 0 ? m_image_block : m_img_blocks;
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        if (blk != m_dev_blocks - 1) return SkipScheme::PageDataGet(blk, page, info);
        // Only the last page differs between DUTs. The others are the same for all.
        return page == 7 ? m_table.Serve() : ServedPage::Shared({info.image_p, m_page_sz_bytes});
    }

private:
    u32 m_image_block = 0;
    DutPages m_table{*this};
};

TEST_P(Operations, PreProgrammedBlocksAreWrittenOnceForEachSetOfDevices) {
    NandRig rig(GetParam());
    rig.TwoDies().Use<PreProgramScheme>().Set("Skip Last Free Space", 1);
    rig.Host().Script().range_blocks = 2;
    // Keeps step with the scheme's counter, which NewChips moves on.
    for (const u32 first : {1, 2}) {
        rig.NewChips();
        // Shifts image blocks 1 to 3 up by one on DUT 2, which is why its places are compared with
        // block + 1.
        rig.Chip(2).MarkFactoryBad(1);
        ASSERT_TRUE(rig.Run());
        // The flag is cleared once the block is written. Otherwise the main pass would program it
        // again, and the count of 8 pages below would not hold.
        EXPECT_FALSE(rig.Host().SectorFlagGet(PROGRAM_LIST, first));
        for (u32 block = 1; block < kPatternBlocks; ++block) {
            EXPECT_TRUE(rig.Holds(0, block, block) && rig.Holds(2, block + 1, block));
            EXPECT_EQ(rig.Chip(0).ProgramCount(block), 8U);
        }
        EXPECT_EQ(rig.Page(0, 14, 7)[0], 0xA0);
        EXPECT_EQ(rig.Page(2, 15, 7)[0], 0xA2);
        EXPECT_THAT(rig.WrittenBlocks(1), ElementsAre(0, 1, 2, 3, 15));
    }
}

TEST_P(Operations, PreProgrammedBlocksAreCheckedAndVerified) {
    NandRig rig(GetParam());
    rig.Use<PreProgramScheme>();
    rig.Chip(0).Inject({Fault::On::Program, Fault::Effect::Fails, 1, 3});
    rig.Chip(1).Inject({Fault::On::Program, Fault::Effect::Fails, 15, 7});
    rig.Chip(2).Inject({Fault::On::Program, Fault::Effect::DoesNothing, 15, 7});
    rig.Run({Operation::Program});
    // Only Program was asked for, yet DUT 2 fails a verify: these blocks are verified as part of
    // programming. A failed page shows at the next one, so 1/3 becomes 1/4 and the last page,
    // 15/7, becomes 15/8.
    EXPECT_THAT(rig.Verdicts(), ElementsAre("program 1/4", "program 15/8", "verify 15/7", "pass"));

    rig.NewChips();
    rig.Chip(0).FlipBits(2, 0, 0, 0x01);
    // This answer ends the operation at the first failure. DUT 3 has then received image block 2,
    // the first for the second set, but neither the table nor the rest of the image.
    rig.Host().Script().failure_answer = 0;
    rig.PowerUp();
    EXPECT_EQ(rig.Programmer().Run(Operation::Program), ALG_VERIFY_FAIL);
    EXPECT_THAT(rig.WrittenBlocks(3), ElementsAre(2));
}

TEST_P(Operations, APreProgrammedBlockThatTheHostHasNotSelectedIsLeftOut) {
    NandRig rig(GetParam());
    rig.job.program_blocks = {{0, 0}};
    ASSERT_TRUE(rig.Use<PreProgramScheme>().Run());
    ASSERT_TRUE(rig.Run());
    // Image block 1 is left out because the host did not select it. The table in block 14 belongs
    // to no host sector and is written all the same.
    EXPECT_THAT(rig.WrittenBlocks(0), ElementsAre(0, 14));
}

TEST(PreProgram, ThatIsStoppedLeavesItsBlockSelected) {
    NandRig rig;
    rig.Use<PreProgramScheme>().PowerUp();
    rig.Host().Script().stop_after = 0;
    EXPECT_EQ(rig.Programmer().Run(Operation::Program), ALG_ABORTED);
    // The block was not written, so its flag has to stay for a later attempt.
    EXPECT_TRUE(rig.Host().SectorFlagGet(PROGRAM_LIST, 1));
}

TEST(PreProgram, RefusesABlockThatArrivesShort) {
    NandRig rig;
    rig.Use<PreProgramScheme>().Host().Script().withheld_image_bytes = 1;
    EXPECT_TRUE(rig.EndsInError(552, "ImageBufGet Failed"));
}

// Host sector 14, which lies beyond the scheme's blocks, is 100 words at column 4 of page 3 of the OTP area.
struct OtpRig : NandRig {
    static constexpr u32 kSector = 14;
    static constexpr NAND_OTP_Entry kEntry{kSector, 0, 3, 4};
    // Static like the entry it points to, since the rig keeps only the address. The three command
    // bytes are the same that the constructor gives the chip, which opens its OTP area to nothing
    // else.
    static constexpr NAND_OTP_Info kInfo{
        1,    3,      {0x29, 0x17, 0x04}, NAND_OTP_Info::kExitAfterRead | NAND_OTP_Info::kExitAfterProgram, 0x30,
        0x10, &kEntry};

    OtpRig(Path path, const sim::Geometry& geometry) : NandRig(path, geometry), word_bytes(geometry.WordBytes()) {
        otp = &kInfo;
        device.chip.otp_entry = {0x29, 0x17, 0x04};
        const u32 block_words = geometry.BlockBytes() / word_bytes;
        for (u32 sector = 0; sector < geometry.blocks; ++sector) {
            // Sector bounds count words, not bytes, and the end is inclusive, so + 99 makes 100
            // words.
            device.sectors[sector] = {sector * block_words,
                                      sector * block_words + (sector == kSector ? 99 : block_words - 1)};
        }
        // 300 bytes are more than the sector holds on either bus, 100 or 200. What is left over
        // must not reach the chip.
        Patch(kSector, 0, 0, Buffer(300, 0x5A)).Patch(kSector, 0, 0, {0x12, 0x34});
    }

    Buffer OtpPage(u32 dut) {
        const ConstBytes bytes = Chip(dut).OtpPage(0, 3);
        return {bytes.begin(), bytes.end()};
    }

    u32 word_bytes;
};

TEST_P(Operations, OtpSectorsAreProgrammedVerifiedAndRead) {
    for (const sim::Geometry& geometry : {kTinyDevice, kTinyDevice16}) {
        OtpRig rig(GetParam(), geometry);
        rig.Host().Script().range_blocks = 4;
        ASSERT_TRUE(rig.Run());

        Buffer expected = rig.Filled(0xFF);
        // Column 4 is counted in words: byte 4 on an 8 bit bus, byte 8 on a 16 bit one.
        const auto data = expected.begin() + 4 * rig.word_bytes;
        std::fill_n(data, 100 * rig.word_bytes, 0x5A);
        data[0] = 0x12;
        data[1] = 0x34;
        for (u32 dut : kDuts) EXPECT_EQ(rig.OtpPage(dut), expected);
        EXPECT_THAT(rig.WrittenBlocks(0), ElementsAre(0, 1, 2, 3));

        // The last byte of the sector, so the verify has to go all the way to its end to notice.
        data[100 * rig.word_bytes - 1] = 0x77;
        rig.Chip(0).SetOtpPage(0, 3, expected);
        rig.Run({Operation::Verify});
        EXPECT_THAT(rig.Verdicts(), ElementsAre("verify 0/3", "pass", "pass", "pass"));

        // DUT 0 has just failed, and the read needs it back.
        rig.Host().NewDevices();
        ASSERT_TRUE(rig.Run({Operation::Read}));
        // In the image the sector starts at the beginning of its page, not at column 4, and the
        // rest of the page is 0xFF.
        Buffer read_back(data, data + 100 * rig.word_bytes);
        read_back.resize(geometry.PageBytes(), 0xFF);
        EXPECT_THAT(rig.ImagePage(OtpRig::kSector, 0), SamePage(read_back));
    }
}

TEST(Otp, ASectorThatOverrunsTheImageBufferIsAnError) {
    OtpRig rig(Path::Cycles, kTinyDevice);
    // The end is inclusive, so this is one word past the buffer, the smallest overrun there is.
    rig.device.sectors[OtpRig::kSector].SectorEnd = kTinyDevice.blocks * kTinyDevice.BlockBytes();
    rig.job.operations = {Operation::Program};
    EXPECT_TRUE(rig.EndsInError(40, "OTP sector 14 lies outside the image buffer"));
    EXPECT_THAT(rig.OtpPage(0), SamePage(rig.Filled(0xFF)));
}

TEST(Otp, AnUnselectedSectorIsBlankCheckedOnlyWhenForced) {
    for (const u32 forced : {0, 1}) {
        OtpRig rig(Path::Cycles, kTinyDevice);
        // Sector 14 is not among these blocks, so it is not programmed in either case.
        rig.job.program_blocks = {{0, 3}};
        // Bytes 0 to 4 are dirty and the sector starts at column 4, so a single byte of it is not
        // blank.
        rig.Chip(1).SetOtpPage(0, 3, Buffer(5, 0x00));
        rig.Set("Force OTP Blank Check", forced).Run();
        EXPECT_THAT(rig.Verdicts(), ElementsAre("pass", forced != 0 ? "blank 0/3" : "pass", "pass", "pass"));
        EXPECT_THAT(rig.OtpPage(0), SamePage(rig.Filled(0xFF)));
    }
}

}  // namespace
}  // namespace nandgang::test
