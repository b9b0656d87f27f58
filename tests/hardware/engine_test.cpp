// The speed-up engine through the driver: set-up, transfers, time-outs and the self-tests.
#include "Rig.h"

namespace nandgang::test {
namespace {

using sim::Fault;
using testing::Each;
using testing::HasSubstr;

class EngineTest : public testing::Test {
protected:
    // Start has to come first, as it initialises the engine. The switch mask then gives the pins
    // to the engine, so a command from the processor would be misuse.
    EngineTest() {
        rig.Start();
        driver.SM_SetSwitchMask();
    }

    u32 Program(u32 row, ConstBytes bytes) {
        rig.Load(Rig::OnAll(row), bytes, false);
        driver.SM_DataWriteBuff8(rig.PageWords(), false);
        return driver.SM_ProgData_GetResult();
    }

    u32 Compare(u32 row, ConstBytes bytes) {
        rig.Load(Rig::OnAll(row), bytes, false);
        driver.SM_DataCompareBuff8(rig.PageWords(), false, true);
        return driver.SM_VerData_GetResult();
    }

    Rig rig;
    // Bound before the constructor's body runs, which works because the rig, declared first, has
    // already created the driver.
    NANDHardwareAPI& driver = *rig.driver;
    const Page data = rig.Pattern(1);
};

TEST(Engine, ProgramsAndComparesFromBothBuffersInTurn) {
    const RigOptions cases[] = {
        {},
        {.legacy = false},
        {.fpga = {0xF110, 3}},
        {.chip = LargePageChip(16), .fpga = {0xF111, 3}},
        {.chip = LargePageChip(16, 4096)},
        {.chip = SmallPageChip()},
        {.chip = {.geometry = {.spare_bytes = 54}}},
    };
    for (const RigOptions& options : cases) {
        SCOPED_TRACE(&options - cases);
        Rig rig(options);
        rig.Start();
        NANDHardwareAPI& driver = *rig.driver;
        driver.SM_SetSwitchMask();
        const PerDut<u32> blocks{0, 5, 1030, 2047};
        const auto load = [&](u32 page, u32 seed) {
            PerDut<u32> rows{};
            for (u32 dut : kDuts) rows[dut] = rig.Row(blocks[dut], page);
            rig.Load(rows, rig.Pattern(seed), page % 2 != 0);
        };

        // Pages alternate between the two buffers. The next one is loaded before the result of the
        // running one is collected, so a result belongs to the page before. The first call has no
        // transfer to report and gives 0, and one more call after the loop fetches the last
        // result.
        for (u32 page = 0; page < 3; ++page) {
            load(page, page);
            EXPECT_EQ(driver.SM_ProgData_GetResult(), 0U);
            driver.SM_DataWriteBuff8(rig.PageWords(), page % 2 != 0);
        }
        EXPECT_EQ(driver.SM_ProgData_GetResult(), 0U);

        for (u32 page = 0; page < 3; ++page) {
            for (u32 dut : kDuts) EXPECT_THAT(Copy(rig.Chip(dut).Page(blocks[dut], page)), SamePage(rig.Pattern(page)));
            // The last compare gets wrong data on purpose, seed 9 against the programmed seed 2,
            // and its 0xF arrives after the loop.
            load(page, page == 2 ? 9 : page);
            EXPECT_EQ(driver.SM_VerData_GetResult(), 0U);
            driver.SM_DataCompareBuff8(rig.PageWords(), page % 2 != 0, page != 1);
        }
        EXPECT_EQ(driver.SM_VerData_GetResult(), 0xFU);
    }
}

TEST_F(EngineTest, RegistersHoldTheParameters) {
    EXPECT_EQ(hw::Read32(driver.m_SM_COUNT_REG), 0x2315U);
    EXPECT_THAT(rig.debug,
                HasSubstr("NandAPI params: PageSize=2112\tNumAddrBytes=5\tTwoByteReadCmd=1\tWaitStates=2\n"));
    driver.SM_DataWriteBuff8(2112, true);
    // The low digits hold the word count: 0x840 = 2112.
    EXPECT_EQ(hw::Read32(driver.m_SM_START_ADDR_REG), 0x60000840U);

    const NAND_API_PARMS odd_width{.DataWidth = 32};
    EXPECT_EQ(ErrorOf([&] { driver.SM_InitNandParameters(&odd_width); }), "32 NANDAPI: unsupported data width");
}

TEST(Engine, DelaysTheBusyPollFromRevisionSix) {
    for (const u8 revision : {u8{5}, u8{6}}) {
        Rig rig({.fpga = {0xF110, revision}});
        rig.Start();
        rig.InitEngine(10);
        // 10 microseconds at 48 MHz are 480 clocks. Revision 5 leaves the register at 0 and
        // mentions the requested delay in the debug text.
        EXPECT_EQ(hw::Read32(rig.driver->m_SM_BUSYWAIT_REG), revision == 6 ? 480U : 0U);
        EXPECT_THAT(rig.debug, HasSubstr(revision == 6 ? "= #480(clks at 48Mhz)" : "uSdelayBusyPoll = #10!!!!!"));
    }
}

TEST(Engine, RefusesAPageThatWouldRunIntoTheOtherBuffer) {
    // The page has 4096 + 128 = 4224 bytes. The rig's default FPGA takes that size in the transfer
    // test above; this revision does not.
    Rig rig({.chip = LargePageChip(8, 4096), .fpga = {0xF110, 3}});
    rig.Start();
    EXPECT_EQ(ErrorOf([&] { rig.driver->CopyData2BRAM(rig.Pattern(0), false); }),
              "32 NANDAPI: page does not fit the block RAM");
}

TEST_F(EngineTest, ABufferReusedTooEarlyShows) {
    rig.Load(Rig::OnAll(0), data, false);
    driver.SM_DataWriteBuff8(rig.PageWords(), false);
    // The chip ends up with the second pattern, because the simulated transfer takes its data when
    // the result is collected. A buffer must therefore stay untouched until then.
    driver.CopyData2BRAM(rig.Pattern(2), false);
    driver.SM_ProgData_GetResult();
    EXPECT_THAT(Copy(rig.Chip(0).Page(0, 0)), SamePage(rig.Pattern(2)));
}

TEST_F(EngineTest, ATransferRunsOnTheSocketsOfItsStart) {
    rig.fpga.SetEnabled(1, false);
    rig.Load(Rig::OnAll(0), data, false);
    driver.SM_DataWriteBuff8(rig.PageWords(), false);
    // The sockets are fixed when the transfer starts: DUT 1, off at that moment, stays blank
    // although it is on again, and DUT 2 is programmed although it is now off. In the first
    // compare DUT 1 takes part and differs; once removed, it no longer counts.
    rig.fpga.SetEnabled(1, true);
    rig.fpga.SetEnabled(2, false);
    EXPECT_EQ(driver.SM_ProgData_GetResult(), 0U);
    for (u32 dut : kDuts) EXPECT_EQ(rig.Chip(dut).IsPageErased(0, 0), dut == 1);

    EXPECT_EQ(Compare(0, data), 0b0010U);
    rig.fpga.Remove(1);
    EXPECT_EQ(Compare(0, data), 0U);
}

TEST_F(EngineTest, CountsBitErrorsUpToFifteen) {
    rig.Chip(0).FlipBits(0, 0, 2111, 0x01);
    rig.Chip(2).FlipBits(0, 0, 0, 0x77);
    for (u32 offset : {1, 2, 3}) rig.Chip(3).FlipBits(0, 0, offset, 0xFF);
    EXPECT_EQ(Program(0, data), 0U);
    EXPECT_EQ(Compare(0, data), 0b1101U);
    // Four bits per DUT, with DUT 0 lowest: 1, 0, 6 for the bits of 0x77, and 24 held at 15, which
    // gives 0xF601.
    EXPECT_EQ(driver.SM_BitErrors(), 0xF601U);
}

TEST_F(EngineTest, InterleavedVerifyFindsASilentFailure) {
    // The fault covers the whole block, so page 1 fails like page 0. The plain program misses it,
    // and the verifying one names DUT 2.
    rig.Chip(2).Inject({Fault::On::Program, Fault::Effect::DoesNothing, 0});
    EXPECT_EQ(Program(0, data), 0U);
    driver.SM_SetInterleavedVerify(true);
    EXPECT_EQ(Program(1, data), 0x44U);
}

TEST_F(EngineTest, NamesTheDutsThatTimeOutAndGoesOn) {
    rig.Chip(0).Inject({Fault::On::Program, Fault::Effect::Fails, 0, 0});
    rig.Chip(1).Inject({Fault::On::Program, Fault::Effect::StaysBusy, 0, 0});
    // A failed status runs into the time-out just as a busy chip does, so the mask 0x3 fills both
    // halves of the result. In the compare below, the upper half names DUT 1 alone, and the lower
    // half adds DUT 0, whose page holds junk.
    EXPECT_EQ(Program(0, data), 0x33U);
    EXPECT_THAT(rig.debug, HasSubstr("ProgData_GetResult: DUT timeout, mask 0x3\n"));

    EXPECT_EQ(Compare(0, data), 0x23U) << "DUT 0 differs, and DUT 1 is still busy";
    EXPECT_THAT(rig.debug, HasSubstr("VerData_GetResult: DUT timeout, mask 0x2\n"));

    rig.fpga.SetEnabled(1, false);
    EXPECT_EQ(Program(1, data), 0U);
}

TEST_F(EngineTest, AnEngineThatHangsFailsEverySocket) {
    rig.fpga.Faults().hangs = true;
    EXPECT_EQ(Program(0, data), 0xFFU);
    EXPECT_EQ(Compare(0, data), 0xFFU);
    EXPECT_THAT(rig.debug, HasSubstr("ProgData_GetResult: SM timeout\nVerData_GetResult: SM timeout\n"));
    // Clearing succeeds as long as the engine obeys its reset. With that gone too, the transfer
    // started below leaves it busy and the clear ends in an error.
    EXPECT_EQ(ErrorOf([&] { driver.SM_Clear(); }), "");

    rig.fpga.Faults().ignores_reset = true;
    driver.SM_DataWriteBuff8(rig.PageWords(), false);
    EXPECT_EQ(ErrorOf([&] { driver.SM_Clear(); }), "32 NANDAPI: Clear: SM busy fail");
}

TEST_F(EngineTest, AnImpossibleCompareResultIsAnError) {
    // Results use the low 8 bits, up to 0xFF, so bit 8 cannot come from a compare.
    hw::Write32(driver.m_SM_COMP_Q_REG, 0x100);
    EXPECT_EQ(ErrorOf([&] { driver.SM_VerData_GetResult(); }), "32 NANDAPI: VerData_GetResult: invalid SM_COMP_Q_REG");
}

TEST_F(EngineTest, OnlyOneSideDrivesThePins) {
    driver.WriteCommand(Cmd::kStatus);
    EXPECT_THAT(rig.TakeMisuse(), testing::AllOf(testing::SizeIs(4), Each(HasSubstr("the engine drives"))));
    // From here the processor holds the pins, so now the engine's transfer is out of place, and
    // nothing reaches the page.
    driver.SM_ResetSwitchMask();
    Program(0, data);
    EXPECT_THAT(rig.TakeMisuse(), testing::AllOf(testing::SizeIs(4), Each(HasSubstr("the processor drives"))));
    EXPECT_TRUE(rig.Chip(0).IsPageErased(0, 0));
}

TEST(Engine, StartUpFindsAStuckBit) {
    const auto offset_of = [](u32 index) { return sim::Fpga::OffsetOf(sim::Fpga::RegisterAddress(index)); };
    // Each dead register is caught by a particular step of the start-up, and the text tells which.
    // Some entries are the last word of a RAM area, such as 0x1FFC = 2047 * 4, so the test has to
    // reach its end.
    const std::pair<u32, std::string> cases[] = {
        {sim::Fpga::OffsetOf(sim::Fpga::CompareValue()), "FPGARegisterTest failed - code 1\n"},
        {offset_of(fpga::DUT_DATA_REG + 3), "FPGARegisterTest failed - code 5\n"},
        {offset_of(fpga::PIN_CFG2_REG), "FPGARegisterTest failed - code 7\n"},
        {fpga::SM_BRAM + 0x1FFC, "FPGATest_BRAM failed - code 1"},
        {fpga::SM_BRAM2, "FPGATest_BRAM failed - code 2"},
        {fpga::SM_ADDR_BLOCK + 0x3C, "FPGATest_BRAM failed - code 51"},
        {fpga::SM_COMP_Q_REG, "Clear: Compare result reset failed"},
        {fpga::SM_BITERROR_REG, "Clear: BitError result reset failed"},
        {fpga::SM_PIN_ROUTE_REG, "SetFPGADefaults: Register reset fail"},
    };
    for (const auto& [offset, text] : cases) {
        Rig rig;
        rig.fpga.Faults().dead_register = offset;
        EXPECT_EQ(ErrorOf([&] { rig.Start(); }), "32 NANDAPI: " + text);
        // Host memory that the RAM test borrows must be returned even when an error ends the
        // start-up.
        EXPECT_EQ(rig.host.Memory().OutstandingPieces(), 0U);
    }
}

TEST_F(EngineTest, SelfTestsLeaveTheRegistersAsTheyWereAndTheRamClear) {
    hw::Write16(driver.m_DUT_DATA_REG[2], 0x4242);
    driver.FPGARegisterTest();
    EXPECT_EQ(hw::Read16(driver.m_DUT_DATA_REG[2]), 0x4242);
    EXPECT_EQ(hw::Read16(driver.m_DUT_MASK_REG), 0);
    for (volatile u32* word : {driver.m_SM_BRAM + 2047, driver.m_SM_ADDR_BLOCK + 15, driver.m_SM_BRAM2 + 2047}) {
        EXPECT_EQ(hw::Read32(word), 0U);
    }
}

TEST_F(EngineTest, TheRamTestNeedsHostMemory) {
    // A refused host allocation has its own code, 553, where a fault in the RAM itself gives 32.
    rig.host.Memory().FailRequest(1);
    EXPECT_EQ(ErrorOf([&] { driver.FPGATest_BRAM(); }), "553 NANDAPI: No Enough Memory!");
}

}  // namespace
}  // namespace nandgang::test
