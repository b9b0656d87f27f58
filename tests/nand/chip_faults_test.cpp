// No false pass: whatever is wrong with a chip, its socket fails and the others finish.
#include "NandRig.h"

namespace nandgang::test {
namespace {

// All injected faults go into this one DUT, so the checks can demand a pass from every other one.
constexpr u32 kFaultyDut = 2;
// The two Flip entries of the fault table are built around this value: one puts 3 wrong bits in a
// page, the other 4.
constexpr u32 kAllowedBits = 3;

// `inject` prepares the chip before power-up, and the other members say how the fault must come to
// light.
struct ChipFault {
    const char* name;
    void (*inject)(sim::NandChip& chip, sim::PageAddress at);
    // Empty means the fault must be tolerated and the socket must pass.
    std::optional<Op::DEV_OP_E> found_by;
    // Read only by the test in which the host says stop: the operation that must end with
    // `result_after_stop`. With the defaults, every operation of the job has to pass.
    Operation during = Operation::Program;
    ALG_RESULT_E result_after_stop = ALG_PASS;
};

template <Fault::On kOn, Fault::Effect kEffect>
void Inject(sim::NandChip& chip, sim::PageAddress at) {
    // An erase that leaves the block as it was can be noticed only if something was there to
    // erase, so one bit is cleared first.
    if (kOn == Fault::On::Erase) chip.SetByte(at.block, at.page, 100, 0x7F);
    chip.Inject({kOn, kEffect, at.block, at.page});
}

// The power-up reads each block's mark pages, 0 and 1, once; a fault that shows there is for ThatShowAtPowerUp.
template <Fault::Effect kEffect>
void InjectAfterScan(sim::NandChip& chip, sim::PageAddress at) {
    constexpr u32 kMarkPages = 2;
    // The last field is the number of reads that go well before the fault shows. Page 0 lets the
    // power-up's read through and fails on the next one; page 7 is no mark page, so its first read
    // already fails.
    chip.Inject({Fault::On::Read, kEffect, at.block, at.page, at.page < kMarkPages ? 1U : 0U});
}

// Wrong bits per page are 1 plus the bits set in kBits: 0x81 gives 3, just the allowance, and 0x83
// gives 4. They are set before the job runs, pass the blank check and show up at the verify.
template <u8 kBits>
void Flip(sim::NandChip& chip, sim::PageAddress at) {
    chip.FlipBits(at.block, at.page, 20, 0x01);
    // The last byte of the page is hit so that a count that ends early would miss these bits.
    chip.FlipBits(at.block, at.page, kTinyDevice.PageBytes() - 1, kBits);
}

using enum Fault::Effect;
// `found_by` is the first operation that can notice the fault, not always the one that went wrong:
// a silent program shows at the verify, and a silent erase at the blank check.
const ChipFault kFaults[] = {
    {"failing program", Inject<Fault::On::Program, Fails>, Op::PROGRAM, Operation::Program, ALG_PROGRAM_FAIL},
    {"program stays busy", Inject<Fault::On::Program, StaysBusy>, Op::PROGRAM, Operation::Program, ALG_PROGRAM_FAIL},
    {"silent program", Inject<Fault::On::Program, DoesNothing>, Op::VERIFY, Operation::Verify, ALG_VERIFY_FAIL},
    {"failing erase", Inject<Fault::On::Erase, Fails>, Op::ERASE, Operation::Erase, ALG_ERASE_FAIL},
    {"erase stays busy", Inject<Fault::On::Erase, StaysBusy>, Op::ERASE, Operation::Erase, ALG_ERASE_FAIL},
    {"silent erase", Inject<Fault::On::Erase, DoesNothing>, Op::BLANK_CHECK, Operation::BlankCheck,
     ALG_BLANKCHECK_FAIL},
    {"failing read", InjectAfterScan<Fails>, Op::BLANK_CHECK, Operation::BlankCheck, ALG_BLANKCHECK_FAIL},
    {"silent read", InjectAfterScan<DoesNothing>, Op::VERIFY, Operation::Verify, ALG_VERIFY_FAIL},
    {"bits at the allowance", Flip<0x81>, std::nullopt},
    {"bits above the allowance", Flip<0x83>, Op::VERIFY, Operation::Verify, ALG_VERIFY_FAIL},
};

// Calls `check` with a rig for each fault, at the job's first, a middle and its last page, on shared and on
// per-socket pages.
template <typename Check>
void ForEachFault(Path path, Check check) {
    for (const ChipFault& fault : kFaults) {
        // Page 7 is the last of a block, so 1/7 is followed by a change of block and 3/7 by the
        // end of the job.
        for (const sim::PageAddress at : {sim::PageAddress{0, 0}, {1, 7}, {2, 3}, {3, 7}}) {
            for (const bool per_socket : {false, true}) {
                SCOPED_TRACE(testing::Message() << fault.name << " at " << at.block << "/" << at.page
                                                << (per_socket ? ", per socket" : ", shared"));
                // A new rig for each combination keeps faults and chip contents from carrying
                // over. Ten faults at four addresses with two kinds of page make 80 rigs for each
                // path.
                NandRig rig(path);
                rig.Set("Error bits allowed in one page", kAllowedBits);
                rig.job.program_blocks = {{0, kPatternBlocks - 1}};
                if (per_socket) rig.Use<TaggingScheme>();
                fault.inject(rig.Chip(kFaultyDut), at);
                check(rig, fault, per_socket);
            }
        }
    }
}

// `op` is the operation the faulty DUT must have failed in, or empty if it must not have failed.
// `tagged` must be true if the rig uses TaggingScheme, as the expected contents depend on it.
void ExpectOnlyFaultyFailed(NandRig& rig, std::optional<Op::DEV_OP_E> op, bool tagged = false) {
    const auto& failure = rig.Host().FailureOf(kFaultyDut);
    // Comparing optionals catches both mistakes: a failure where none was due, and a missing
    // failure where one was.
    EXPECT_EQ(failure ? std::optional(failure->op) : std::nullopt, op);
    for (u32 dut : kDuts) {
        if (dut == kFaultyDut) continue;
        EXPECT_EQ(rig.Verdicts()[dut], "pass");
        // A pass alone proves little, so the contents are compared too. Both block arguments are
        // the same because these chips have no bad block that would shift the data.
        for (u32 block = 0; block < kPatternBlocks; ++block) EXPECT_TRUE(rig.Holds(dut, block, block, tagged));
    }
}

RUN_ON_BOTH_PATHS(ChipFaults);

TEST_P(ChipFaults, FailTheirSocketWhileTheOthersFinish) {
    ForEachFault(GetParam(), [](NandRig& rig, const ChipFault& fault, bool per_socket) {
        rig.Run();
        ExpectOnlyFaultyFailed(rig, fault.found_by, per_socket);
    });
}

// The engine's compare while programming knows no allowance, so a page that the verify would pass must not fail
// there.
TEST_P(ChipFaults, AreFoundAsSurelyWhenTheProgramVerifies) {
    ForEachFault(GetParam(), [](NandRig& rig, const ChipFault& fault, bool per_socket) {
        // The expected operations stay the same as without this setting, because the rig allows
        // wrong bits: a silent program is still found by the verify.
        rig.Set("Verify After Programming", 1).Run();
        ExpectOnlyFaultyFailed(rig, fault.found_by, per_socket);
    });
}

TEST_P(ChipFaults, EndTheOperationWithItsCodeWhenTheHostSaysStop) {
    ForEachFault(GetParam(), [](NandRig& rig, const ChipFault& fault, bool) {
        // An answer of 0 is the host's stop after a failure.
        rig.Host().Script().failure_answer = 0;
        // Programmer().Run is called directly below, one operation at a time, so the power-up has
        // to be done here.
        rig.PowerUp();
        for (const Operation operation : rig.job.operations) {
            // Operations before the failing one must pass. For the silent erase, Erase returns
            // ALG_PASS and BlankCheck then returns ALG_BLANKCHECK_FAIL, which ends the loop.
            const ALG_RESULT_E expected = operation == fault.during ? fault.result_after_stop : ALG_PASS;
            ASSERT_EQ(rig.Programmer().Run(operation), expected);
            if (expected != ALG_PASS) break;
        }
    });
}

TEST_P(ChipFaults, ThatShowAtPowerUp) {
    const ChipFault faults[] = {
        {"wrong maker", [](sim::NandChip& chip, auto) { chip.SetId(0x2C, 0xDA); }, Op::ID_CHECK},
        {"wrong device", [](sim::NandChip& chip, auto) { chip.SetId(0xEC, 0xF1); }, Op::ID_CHECK},
        {"never ready", [](sim::NandChip& chip, auto) { chip.Hang(); }, Op::READ},
        {"mark page stays busy", Inject<Fault::On::Read, StaysBusy>, Op::READ},
    };
    for (const ChipFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        NandRig rig(GetParam());
        // Only the last fault uses the address. Page 1 is a mark page, and the fault lets no read
        // through, so the power-up itself meets it.
        fault.inject(rig.Chip(kFaultyDut), {9, 1});
        rig.Run();
        ExpectOnlyFaultyFailed(rig, fault.found_by);
        // A socket that fails at power-up must drop out before anything is written to its chip.
        EXPECT_THAT(rig.WrittenBlocks(kFaultyDut), IsEmpty());
    }
}

TEST_P(ChipFaults, APageThatIsNotBlankIsNamed) {
    NandRig rig(GetParam());
    rig.Chip(0).SetByte(0, 0, 0, 0xFE);
    rig.Chip(1).SetByte(5, 3, 500, 0xEF);
    rig.Chip(2).SetByte(11, 7, kTinyDevice.PageBytes() - 1, 0x7F);
    rig.Chip(3).SetByte(12, 0, 0, 0x00);  // beyond what the scheme programs
    // The allowance must not soften the blank check: the first three chips have a single cleared
    // bit each, far below 4, and still fail. The bytes lie at the start, inside and at the very
    // end of a page.
    rig.Set("Error bits allowed in one page", 4).Run({Operation::BlankCheck});
    EXPECT_THAT(rig.Verdicts(), ElementsAre("blank 0/0", "blank 5/3", "blank 11/7", "pass"));
}

TEST_P(ChipFaults, AFaultyReadFailsTheVerify) {
    for (const Fault::Effect effect : {StaysBusy, Fails, DoesNothing}) {
        SCOPED_TRACE(static_cast<int>(effect));
        NandRig rig(GetParam());
        rig.Chip(kFaultyDut).Inject({Fault::On::Read, effect, 2, 4});
        // Even the largest allowance must not hide a failed read. Without a blank check in the
        // run, the verify is the first to read page 4.
        rig.Set("Error bits allowed in one page", 16).Run({Operation::Program, Operation::Verify});
        // Only the cycle path reports the time-out as a read failure; the engine path reports it
        // as a verify failure.
        const bool times_out = effect == StaysBusy && GetParam() == Path::Cycles;
        ExpectOnlyFaultyFailed(rig, times_out ? Op::READ : Op::VERIFY);
    }
}

TEST_P(ChipFaults, AProgramFailureCarriesTheAddressOfTheNextPage) {
    NandRig rig(GetParam());
    rig.job.program_blocks = {{0, 3}};
    rig.Chip(0).Inject({Fault::On::Program, Fails, 1, 2});
    rig.Chip(1).Inject({Fault::On::Program, Fails, 1, 7});
    rig.Chip(2).Inject({Fault::On::Program, Fails, 3, 7});
    rig.Run();
    // Blocks have 8 pages here. The engine path just adds one to the page, so 1/7 becomes 1/8. The
    // cycle path carries into the next block, giving 2/0, and reports 0/0 after the last page of
    // the job.
    if (GetParam() == Path::Engine) {
        EXPECT_THAT(rig.Verdicts(), ElementsAre("program 1/3", "program 1/8", "program 3/8", "pass"));
    } else {
        EXPECT_THAT(rig.Verdicts(), ElementsAre("program 1/3", "program 2/0", "program 0/0", "pass"));
    }
    EXPECT_EQ(rig.Failures().front().expected, 0xC0);
}

TEST_P(ChipFaults, TheLastPageOnADieIsCheckedBeforeTheNextDie) {
    NandRig rig(GetParam());
    rig.TwoDies().Chip(1).Inject({Fault::On::Program, Fails, 2, 7});
    rig.Run({Operation::Program});
    // Both paths give 2/8 here, although the cycle path otherwise carries into the next block: the
    // result is taken before the job moves on to the next die.
    EXPECT_THAT(rig.Verdicts(), ElementsAre("pass", "program 2/8", "pass", "pass"));
}

TEST_P(ChipFaults, TheAllowanceIsExactUpToItsMaximum) {
    for (const sim::Geometry& geometry : {kTinyDevice, kTinyDevice16}) {
        for (const u32 allowed : {0, 1, 14, 15, 16}) {
            SCOPED_TRACE(testing::Message() << allowed << " allowed, " << geometry.bus_bits << " bits wide");
            NandRig rig(GetParam(), geometry);
            // The first two DUTs sit on either side of the limit: with 14 allowed, 14 wrong bits
            // pass and 15 fail. The third is far above it and the last has none.
            const PerDut<u32> wrong_bits{allowed, allowed + 1, 32, 0};
            for (u32 dut : kDuts) {
                // Each flip goes to a byte of its own, so none cancels another. A step of 3
                // alternates even and odd bytes, which reaches both halves of the 16-bit bus.
                for (u32 bit = 0; bit < wrong_bits[dut]; ++bit) rig.Chip(dut).FlipBits(1, 7, 3 * bit, 0x10);
            }
            rig.Set("Error bits allowed in one page", allowed).Run();
            EXPECT_THAT(rig.Verdicts(), ElementsAre("pass", "verify 1/7", "verify 1/7", "pass"));
        }
    }
}

TEST(BitErrors, AreToldToTheOperator) {
    const auto events = [](Path path, bool per_socket) {
        NandRig rig(path);
        if (per_socket) rig.Use<TaggingScheme>();
        // Two bits in byte 30 and two in byte 40 make 4, above the allowance of 2. The cycle
        // path's message names byte 40, the last wrong one.
        rig.Chip(1).FlipBits(2, 5, 30, 0x03);
        rig.Chip(1).FlipBits(2, 5, 40, 0x30);
        rig.Set("Error bits allowed in one page", 2).Run();
        return rig.Events();
    };
    EXPECT_THAT(events(Path::Cycles, false),
                Contains("Dut#1 found ErrorBits#4 till byte#40 (in one page), block=#2, page=#5\n"));
    // The text for per-socket pages differs from the shared one by a space before the equals sign,
    // and the match is exact.
    EXPECT_THAT(events(Path::Cycles, true),
                Contains("Dut#1 found ErrorBits#4 till byte#40 (in one page), block=#2, page =#5\n"));
    // The engine's message names page 6 for an error in page 5, one page ahead.
    EXPECT_THAT(events(Path::Engine, false), Contains("Verify blk 2 page 6 - fail Skt3 (4 bit-errors)"));
}

// Even pages are shared; odd ones go to DUTs 0 and 2 only.
class AlternatingScheme : public TaggingScheme {
public:
    using TaggingScheme::TaggingScheme;

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        // Calls the base class past TaggingScheme, so even pages are served untagged.
        if (page % 2 == 0) return BadBlockMgr::PageDataGet(blk, page, info);
        ServedPage served = TaggingScheme::PageDataGet(blk, page, info);
        // An empty entry means that the socket has no data for this page and sits it out.
        served.data[1] = served.data[3] = {};
        return served;
    }
};

TEST_P(ChipFaults, ASocketThatSitsOutAPageStillAnswersForThePageBefore) {
    NandRig rig(GetParam());
    rig.Use<AlternatingScheme>();
    // DUT 1 fails on shared page 1/2 and has no data for 1/3, so its status must be collected
    // although it takes no part in the page that follows.
    rig.Chip(1).Inject({Fault::On::Program, Fails, 1, 2});
    rig.Chip(3).Inject({Fault::On::Program, DoesNothing, 2, 4});
    // Programming can only clear bits and this run does not erase, so the zero byte stays and
    // spoils the compare of 0/1.
    rig.Chip(2).SetByte(0, 1, 50, 0);
    rig.Chip(3).SetByte(0, 1, 50, 0);  // has nothing for this page, so it is not compared
    rig.Host().Script().trace_calls = true;
    rig.Run({Operation::Program, Operation::Verify});

    EXPECT_THAT(rig.Verdicts(), ElementsAre("pass", "program 1/3", "verify 0/1",
                                            GetParam() == Path::Engine ? "verify 2/5" : "verify 2/4"));
    EXPECT_THAT(rig.Page(3, 3, 6), SamePage(rig.ImagePage(3, 6)));
    // A page that was sat out must stay erased, while the shared page before it was programmed.
    EXPECT_THAT(rig.Page(3, 3, 7), SamePage(rig.Filled(0xFF)));
    // Without its own tagged page, DUT 0 would still read 0xFF here.
    EXPECT_EQ(rig.Page(0, 3, 7)[TaggingScheme::kTagOffset], 0);
    // Socket 3 sat out five pages before it failed.
    EXPECT_THAT(rig.Host().Log().calls, Contains("SocketStateSet 1 3").Times(5));
}

TEST_P(ChipFaults, ASocketWhoseBlockIsOnAnotherDieStaysOffAfterAPageThatOthersSitOut) {
    NandRig rig(GetParam());
    rig.job.program_blocks = {{2, 2}};
    // With block 1 bad, chip 3 takes image block 2 in its block 3, on the other die. Chip 3 also
    // sits out the odd pages, and bringing it back for the next even page must not select it on
    // the wrong die.
    rig.TwoDies().Use<AlternatingScheme>().Chip(3).MarkFactoryBad(1);
    ASSERT_TRUE(rig.Run());
    EXPECT_THAT(rig.WrittenBlocks(0), ElementsAre(2));
    // Block 1 is listed because of its factory mark; only block 3 received data.
    EXPECT_THAT(rig.WrittenBlocks(3), ElementsAre(1, 3));
    EXPECT_THAT(rig.Page(1, 2, 6), SamePage(rig.ImagePage(2, 6)));
    EXPECT_THAT(rig.Page(3, 3, 6), SamePage(rig.ImagePage(2, 6)));
}

TEST_P(ChipFaults, AStopForASharedPageSurvivesThePerSocketPageAfterIt) {
    NandRig rig(GetParam());
    // The wrong bit is in shared page 1/2, and DUT 1 sits out page 1/3. The host's stop must not
    // get lost when that next page changes the set of sockets.
    rig.Use<AlternatingScheme>().Chip(1).FlipBits(1, 2, 0, 0x01);
    rig.Host().Script().failure_answer = 0;
    rig.PowerUp();
    ASSERT_EQ(rig.Programmer().Run(Operation::Program), ALG_PASS);
    EXPECT_EQ(rig.Programmer().Run(Operation::Verify), ALG_VERIFY_FAIL);
}

TEST(Engine, ThatHangsFailsEverySocket) {
    for (const Operation operation : {Operation::BlankCheck, Operation::Program, Operation::Verify}) {
        NandRig rig(Path::Engine);
        rig.Set("Error bits allowed in one page", 16).PowerUp();
        // Set after the power-up, so that the operation under test is what meets the hang.
        rig.Programmer().GetBoard().GetFpga().Faults().hangs = true;
        EXPECT_NE(rig.Programmer().Run(operation), ALG_PASS);
        EXPECT_FALSE(rig.Host().IsAnySocketLeft());
    }
}

// Serves every page from one buffer, which each request fills anew; odd pages go per socket.
class OneBufferScheme : public SkipScheme {
public:
    using SkipScheme::SkipScheme;

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        const ConstBytes image = ImagePage(blk, page, info);
        // Overwrites what the previous call served, so a page still needed after the next request
        // would hold the wrong data. This exposes a caller that keeps an old view.
        m_buffer.assign(image.begin(), image.end());
        return page % 2 == 0 ? ServedPage::Shared(m_buffer) : ServedPage::PerSocket(ConstBytes{m_buffer});
    }

private:
    Buffer m_buffer;
};

// After a time-out, the engine's counts are gone: the sockets that only differed are counted again.
TEST(Engine, CountsTheOtherSocketsAgainWhenOneTimesOut) {
    for (const bool one_buffer : {false, true}) {
        for (const u32 allowed : {3, 16}) {
            for (const u32 page : {4, 7}) {
                SCOPED_TRACE(testing::Message()
                             << allowed << " allowed, page " << page << (one_buffer ? ", one buffer" : ""));
                NandRig rig(Path::Engine);
                if (one_buffer) rig.Use<OneBufferScheme>();
                // With 3 allowed, DUT 1 has 3 wrong bits and passes while DUT 3 has 4 and fails.
                // DUT 2 times out on the same page, so both verdicts depend on the recount.
                const PerDut<u32> wrong_bits{0, allowed, 0, allowed + 1};
                for (u32 dut : kDuts) {
                    for (u32 bit = 0; bit < wrong_bits[dut]; ++bit) rig.Chip(dut).FlipBits(1, page, 3 * bit, 0x10);
                }
                rig.Chip(kFaultyDut).Inject({Fault::On::Read, StaysBusy, 1, page, 1});  // after the blank check
                rig.Set("Error bits allowed in one page", allowed).Run();

                EXPECT_EQ(rig.Verdicts()[0], "pass");
                EXPECT_EQ(rig.Verdicts()[1], "pass");
                // Only the failure matters here, not the operation or address it is reported with.
                EXPECT_NE(rig.Verdicts()[2], "pass");
                EXPECT_THAT(rig.Verdicts()[3], testing::StartsWith("verify 1/"));
            }
        }
    }
}

TEST(VerifyAfterProgramming, ComparesEveryPageWhileProgrammingAndSkipsTheVerify) {
    NandRig rig(Path::Engine);
    rig.Use<AlternatingScheme>().Set("Verify After Programming", 1);
    rig.Chip(1).Inject({Fault::On::Program, DoesNothing, 1, 2});
    rig.Chip(2).Inject({Fault::On::Program, DoesNothing, 1, 5});
    rig.Run();
    // On a shared page the mismatch is reported as a program failure with the next page's address,
    // 1/3 for 1/2. On a per-socket page it is a verify failure with the page's own address.
    EXPECT_THAT(rig.Verdicts(), ElementsAre("pass", "program 1/3", "verify 1/5", "pass"));
    EXPECT_THAT(rig.debug, HasSubstr("Verify After Programming - Skip separate Verify\n"));
}

class BlankSkippingScheme : public SkipScheme {
public:
    using SkipScheme::SkipScheme;

    // Leaves out pages that are blank in the image, so the scheme does the skipping instead of a
    // setting.
    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        return ServeUnlessBlank(*this, blk, page, info);
    }
};

TEST(VerifyAfterProgramming, LeavesThePagesThatWereNotProgrammedToTheVerify) {
    for (const std::string skipper : {"Skip Free Pages", "Skip Last Free Space", "the scheme"}) {
        SCOPED_TRACE(skipper);
        NandRig rig(Path::Engine);
        skipper == "the scheme" ? rig.Use<BlankSkippingScheme>() : rig.Set(skipper, 1);
        // Page 7 ends its block, so it counts both as a free page and as part of the last free
        // space.
        rig.Set("Verify After Programming", 1).BlankImagePage(1, 7);
        // Nothing is programmed to this page and the run has no blank check, so only the verify
        // can find the stray bit.
        rig.Chip(1).SetByte(1, 7, 5, 0xFE);
        // A page with data is read once, while it is programmed.
        rig.Chip(2).Inject({Fault::On::Read, StaysBusy, 1, 6, 1});
        rig.Run({Operation::Program, Operation::Verify});
        EXPECT_THAT(rig.Verdicts(), ElementsAre("pass", "verify 1/7", "pass", "pass"));
    }
}

TEST(VerifyAfterProgramming, DoesNotSpareDevicesThatWereNotProgrammed) {
    NandRig rig(Path::Engine);
    ASSERT_TRUE(rig.Set("Verify After Programming", 1).Run());
    // Changed after the first run. The compare made back then says nothing about this page, so a
    // verify on its own must read the chips again.
    rig.Chip(3).SetPage(2, 7, {});
    rig.Run({Operation::Verify});
    EXPECT_THAT(rig.Verdicts(), ElementsAre("pass", "pass", "pass", "verify 2/7"));
}

TEST_P(ChipFaults, VerifyLevelSparesPagesOnlyOnTheEngine) {
    NandRig rig(GetParam());
    rig.Chip(0).FlipBits(1, 3, 0, 0x01);
    rig.Chip(1).FlipBits(1, 4, 0, 0x01);
    // Half of 8 pages is 4, so the engine compares pages 0 to 3: the wrong bit in page 3 is found
    // and the one in page 4 is passed over. The cycle path compares both.
    rig.Set("Verify Level", 50).Run();
    EXPECT_THAT(rig.Verdicts(),
                ElementsAre("verify 1/3", GetParam() == Path::Engine ? "pass" : "verify 1/4", "pass", "pass"));
}

// Where wrong bits are allowed, the verify stands in for the compare while programming, so it may not sample.
TEST_P(ChipFaults, VerifyAfterProgrammingWithAnAllowanceComparesEveryPageAtAnyLevel) {
    for (const bool per_socket : {false, true}) {
        SCOPED_TRACE(per_socket ? "per socket" : "shared");
        NandRig rig(GetParam());
        if (per_socket) rig.Use<TaggingScheme>();
        // Page 6 lies outside the half of the block that level 50 would compare, so a sampling
        // verify would let this chip pass.
        rig.Chip(1).Inject({Fault::On::Program, DoesNothing, 1, 6});
        rig.Set("Verify Level", 50).Set("Error bits allowed in one page", 1).Set("Verify After Programming", 1).Run();

        // The engine collects a shared page's compare while it starts the next.
        const bool pipelined = GetParam() == Path::Engine && !per_socket;
        EXPECT_THAT(rig.Verdicts(), ElementsAre("pass", pipelined ? "verify 1/7" : "verify 1/6", "pass", "pass"));
        for (const u32 dut : {0, 2, 3}) {
            for (u32 block = 0; block < kPatternBlocks; ++block) EXPECT_TRUE(rig.Holds(dut, block, block, per_socket));
        }
    }
}

TEST(VerifyLevel, ThatComesToLessThanAPageStillComparesOne) {
    NandRig rig(Path::Engine);
    rig.Chip(0).FlipBits(1, 0, 0, 0x01);
    rig.Chip(1).SetByte(2, 0, 0, 0x00);
    // Ten percent of 8 pages is less than one page. Page 0 must still be compared, or the wrong
    // bit in DUT 0 would go unnoticed.
    rig.Set("Verify Level", 10).Run({Operation::BlankCheck, Operation::Program, Operation::Verify});
    EXPECT_THAT(rig.Verdicts(), ElementsAre("verify 1/0", "blank 2/0", "pass", "pass"));
}

TEST_P(ChipFaults, TheHostsStopRequestAbortsEveryOperation) {
    for (const Operation operation :
         {Operation::Erase, Operation::BlankCheck, Operation::Program, Operation::Verify, Operation::Read}) {
        NandRig rig(GetParam());
        rig.PowerUp();
        // The verify needs programmed chips; otherwise it could fail on their contents before the
        // stop comes.
        if (operation == Operation::Verify) rig.Programmer().Run(Operation::Program);
        // Counted from the queries already made during power-up and programming, so the stop falls
        // inside the operation under test.
        rig.Host().Script().stop_after = rig.Host().Log().stop_queries + 2;
        EXPECT_EQ(rig.Programmer().Run(operation), ALG_ABORTED);
        // An abort is not the fault of a chip, so no socket may be recorded as failed.
        EXPECT_THAT(rig.Failures(), IsEmpty());
    }
}

}  // namespace
}  // namespace nandgang::test
