// The bus driver: the FPGA's identity, the pins, and pages moved cycle by cycle.
#include "Rig.h"

namespace nandgang::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TEST(Driver, ClassifiesTheFpga) {
    // Version 7 and revision 2 of 0xF110 end in an error. 0x1234 gets no name but is accepted,
    // without the engine.
    const struct {
        sim::FpgaModel model;
        const char* event;
        const char* error;
        bool engine;
    } cases[] = {
        {{0x0007, 0},
         "I expect to see a standard FPGA version 8 or higher, but this is version 0x7\n",
         "553 NANDAPI: wrong FPGA version",
         false},
        {{0x0008, 0}, "Using standard FPGA (0x8)\n", "", false},
        {{0xF019, 9}, "Using Nandx16 TSOP FPGA (0xF019)\n", "", false},
        {{0xF110, 2},
         "Using Nand accelerated FPGA (0xF110; revision 2)\n",
         "32 NANDAPI: obsolete FPGA revision 0x2",
         false},
        {{0xF110, 3}, "Using Nand accelerated FPGA (0xF110; revision 3)\n", "", true},
        {{0xF111, 6}, "Using Nand accelerated FPGA (0xF111; revision 6)\n", "", true},
        {{0x1234, 5}, "FPGA version (0x1234; revision 5)\n", "", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.event);
        Rig rig({.fpga = test.model});
        // The inner check runs only if Initialize returns, where false is success. An error skips
        // it and comes out as text, so one line covers both outcomes.
        EXPECT_EQ(ErrorOf([&] { EXPECT_FALSE(rig.driver->Initialize(&rig.host, true)); }), test.error);
        EXPECT_EQ(rig.host.Log().events.back(), test.event);
        EXPECT_EQ(rig.driver->SpeedUpInstalled(), test.engine);
        EXPECT_EQ(rig.debug.find("FPGARegisterTest\nFPGATest_BRAM\n") != std::string::npos, test.engine);
    }
}

TEST(Driver, FailsWithoutAHost) {
    Rig rig;
    // A missing host is reported by the return value, where true means failure, and not by an
    // error that ends the call.
    EXPECT_TRUE(rig.driver->Initialize(nullptr, true));
}

TEST(Driver, LegacyChipEnablesFollowTheActiveDuts) {
    Rig rig;
    rig.Start();
    EXPECT_EQ(ReadRegister(fpga::PIN_CFG_REG), 0x3FU);
    EXPECT_EQ(ReadRegister(fpga::NAND_MODE_REG), 0x110U);

    // Chip enable must go high first, since the choice of sockets takes effect when it goes low.
    // The lines of DUT 1, which is off, and DUT 3, which is empty, then stay high: 0b1010.
    rig.driver->PinSet(PIN_CE, PIN_LEVEL_HIGH);
    rig.fpga.SetEnabled(1, false);
    rig.fpga.Remove(3);
    rig.driver->PinSet(PIN_CE, PIN_LEVEL_LOW);
    EXPECT_EQ(ReadRegister(fpga::NAND_CTRL_REG), 0b1010U);
    EXPECT_EQ(ErrorOf([&] { rig.driver->PinSet(PIN_CE, PIN_LEVEL_E{2}); }), "553 NANDAPI: ");
    EXPECT_EQ(ErrorOf([&] { rig.driver->InitPins(PIN_CE, PIN_ADX7, PIN_ADX6, PIN_ADX5, PIN_ADX4); }), "32 NANDAPI: ");
}

TEST(Driver, RoutesAcceleratedPinsAndConfiguresThemThroughTheHost) {
    Rig rig({.legacy = false});
    rig.Start();
    rig.host.Script().trace_calls = true;
    hw::Write16(rig.driver->m_OSC_REG, 0xA7FF);

    rig.driver->InitPins(PIN_CE, PIN_ADX26, PIN_ADX27, PIN_ADX28, PIN_ADX29);
    EXPECT_THAT(rig.host.Log().calls,
                ElementsAre("NandPinsAssign 16 186 187 188 189", "PinConfigure 188 1 0", "PinConfigure 189 1 0",
                            "PinConfigure 8 1 1", "PinConfigure 186 4 1", "PinConfigure 187 4 1"));
    EXPECT_EQ(ReadRegister(fpga::OSC_REG), 0xA900U);
    EXPECT_EQ(hw::Read32(rig.driver->m_SM_PIN_ROUTE_REG), 0x0E400000U);
    rig.driver->SM_SetSwitchMask();
    // Bits 26 to 29 stand for PIN_ADX26 to PIN_ADX29, which makes 0x3C000000. With the second set
    // of pins, bits 30 and 17 give 0x40020000, and PIN_WE_B and PIN_OE_B appear in the third mask
    // instead.
    EXPECT_EQ(hw::Read32(rig.driver->m_SM_SWITCH_MASK2_REG), 0x3C000000U);
    EXPECT_EQ(hw::Read32(rig.driver->m_SM_SWITCH_MASK3_REG), 0U);

    rig.driver->InitPins(PIN_CE, PIN_WE_B, PIN_OE_B, PIN_ADX30, PIN_ADX17);
    // Nothing of the first route, 0x0E400000, remains: a new assignment replaces the old one.
    EXPECT_EQ(hw::Read32(rig.driver->m_SM_PIN_ROUTE_REG), 0x20000000U);
    rig.driver->SM_SetSwitchMask();
    EXPECT_EQ(hw::Read32(rig.driver->m_SM_SWITCH_MASK2_REG), 0x40020000U);
    EXPECT_EQ(hw::Read32(rig.driver->m_SM_SWITCH_MASK3_REG), 3U);
}

TEST(Driver, RefusesPinsThatTheFpgaCannotDrive) {
    // `refused` is the pin that the error names; empty means accepted. In the first row neither
    // PIN_ADX6 nor PIN_ADX7 will do, and OE is named, so it is checked before WE. PIN_ADX17 is
    // refused as ALE, though the accelerated FPGA takes it as CLE in the test above.
    const struct {
        sim::FpgaModel model;
        PIN_NAME_E we, re, ale, cle;
        std::string refused;
    } cases[] = {
        {sim::kStandardFpga, PIN_ADX6, PIN_ADX7, PIN_ADX5, PIN_ADX4, "OE"},
        {sim::kStandardFpga, PIN_ADX6, PIN_OE_A, PIN_ADX5, PIN_ADX4, "WE"},
        {sim::kStandardFpga, PIN_WE_A, PIN_OE_A, PIN_WP, PIN_ADX4, "ALE"},
        {sim::kStandardFpga, PIN_WE_A, PIN_OE_A, PIN_ADX5, PIN_WP, "CLE"},
        {sim::kStandardFpga, PIN_WE_A, PIN_OE_A, PIN_ADX5, PIN_ADX4, ""},
        {sim::kAcceleratedFpga, PIN_WE_A, PIN_OE_A, PIN_ADX17, PIN_ADX29, "ALE"},
        {sim::kAcceleratedFpga, PIN_WE_A, PIN_OE_A, PIN_ADX18, PIN_ADX4, "CLE"},
    };
    for (const auto& test : cases) {
        // Legacy mode is off because InitPins ends with code 32 there.
        Rig rig({.fpga = test.model, .legacy = false});
        rig.Start();
        EXPECT_EQ(ErrorOf([&] { rig.driver->InitPins(PIN_CE, test.we, test.re, test.ale, test.cle); }),
                  test.refused.empty() ? "" : "33 NANDAPI: unsupported setting for " + test.refused + " pin");
    }
}

TEST(Driver, ProgramsAndComparesAPageOnFourSockets) {
    for (const sim::ChipSpec& chip :
         {LargePageChip(), LargePageChip(16), LargePageChip(8, 4096), SmallPageChip(), SmallPageChip(16)}) {
        for (const bool legacy : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << chip.geometry.main_bytes << " x" << chip.geometry.bus_bits << " " << legacy);
            Rig rig({.chip = chip, .fpga = sim::kStandardFpga, .legacy = legacy});
            rig.Start();
            // A different block in each socket shows that the DUTs take their own addresses while
            // they share the data.
            const PerDut<u32> blocks{0, 5, 1030, 2047};
            PerDut<u32> rows{};
            for (u32 dut : kDuts) rows[dut] = rig.Row(blocks[dut], 3);
            const Page data = rig.Pattern(1);

            EXPECT_EQ(rig.Program(rows, data), 0);
            for (u32 dut : kDuts) {
                EXPECT_THAT(rig.Chip(dut).WrittenPages(), ElementsAre(sim::PageAddress{blocks[dut], 3}));
                EXPECT_THAT(Copy(rig.Chip(dut).Page(blocks[dut], 3)), SamePage(data));
            }
            EXPECT_EQ(rig.Compare(rows, data), 0);
            EXPECT_EQ(rig.Compare(rows, rig.Pattern(2)), 0xF);

            // One changed bit in the last byte of DUT 2's page: the compare has to reach the
            // page's end and keep the sockets apart.
            rig.Chip(2).SetByte(1030, 3, chip.geometry.PageBytes() - 1, data.back() ^ 0x80);
            EXPECT_EQ(rig.Compare(rows, data), 0b0100);
        }
    }
}

TEST(Driver, MovesBuffersOfAnyLengthAndAlignment) {
    Rig rig({.fpga = sim::kStandardFpga});
    rig.Start();
    const Page pattern = rig.Pattern(1);
    // Starting one byte into the pattern gives the program an unaligned source, and lengths 1 to 9
    // cover the remainders of a loop over words of 2 or 4 bytes. The page number equals the
    // length, so the pages are programmed in ascending order, as the chip demands.
    for (u32 length = 1; length < 10; ++length) {
        Page data = Copy(ConstBytes(pattern).subspan(1, length));
        rig.Program(Rig::OnAll(length), ConstBytes(pattern).subspan(1, length));
        EXPECT_THAT(Copy(rig.Chip(0).Page(0, length).first(length)), SamePage(data));
        EXPECT_TRUE(IsErased(rig.Chip(0).Page(0, length).subspan(length)));
        EXPECT_EQ(rig.Compare(Rig::OnAll(length), data), 0);
        data.back() ^= 1;
        EXPECT_EQ(rig.Compare(Rig::OnAll(length), data), 0xF);
    }
}

TEST(Driver, CountsBitErrorsUntilTheLimitIsPassed) {
    // A result has the bit errors in its top byte and, below, the bus word at which the limit was
    // passed; within the limit it is 0. DUT 3 has 2 wrong bits in byte 6, 2 in byte 7 and 8 in
    // byte 2111. With 2 allowed, byte 7 brings the sum to 4: 0x04000007. On 16 bits with 4
    // allowed, word 3 reaches exactly 4 and passes, and word 1055 makes 12: 0x0C00041F.
    const struct {
        u32 bus_bits;
        int allowed;
        u8 failed;
        PerDut<u32> result;
    } cases[] = {
        {8, 0, 0b1010, {0, 0x01000003, 0, 0x02000006}}, {8, 2, 0b1000, {0, 0, 0, 0x04000007}},  {8, 12, 0, {}},
        {16, 1, 0b1000, {0, 0, 0, 0x04000003}},         {16, 4, 0b1000, {0, 0, 0, 0x0C00041F}},
    };
    for (const auto& test : cases) {
        Rig rig({.chip = LargePageChip(test.bus_bits), .fpga = sim::kStandardFpga});
        rig.Start();
        rig.Chip(1).FlipBits(0, 0, 3, 0x10);
        rig.Chip(3).FlipBits(0, 0, 6, 0x81);
        rig.Chip(3).FlipBits(0, 0, 7, 0x06);
        rig.Chip(3).FlipBits(0, 0, 2111, 0xFF);
        const Page data = rig.Pattern(1);
        rig.Program(Rig::OnAll(0), data);

        rig.BeginRead(Rig::OnAll(0));
        PerDut<u32> result{};
        EXPECT_EQ(test.bus_bits == 8 ? rig.driver->DataCompareBuff8(data, test.allowed, &result)
                                     : rig.driver->DataCompareBuff16(data, test.allowed, &result),
                  test.failed);
        EXPECT_EQ(result, test.result);
    }
}

TEST(Driver, GivesEachSocketItsOwnData) {
    Rig rig({.chip = LargePageChip(16), .fpga = sim::kStandardFpga});
    rig.Start();
    rig.driver->WriteCommand(Cmd::kProgram);
    rig.SendAddress(Rig::OnAll(0));
    rig.driver->WriteGang(0xABCD);
    rig.driver->DataWriteSet({0x0102, 0x0304, 0x0506, 0x0708});
    rig.driver->WriteGang(0x1234);
    rig.driver->WriteCommand(Cmd::kProgramConfirm);
    rig.AwaitStatus();
    // A 16-bit word is stored upper byte first, so DUT 2 holds the shared 0xABCD, its own 0x0506
    // and the shared 0x1234.
    EXPECT_THAT(Copy(rig.Chip(2).Page(0, 0).first(7)), ElementsAre(0xAB, 0xCD, 0x05, 0x06, 0x12, 0x34, 0xFF));

    rig.BeginRead(Rig::OnAll(0), 1);
    // Column 1 is the word that differs by socket. DUT 1 holds 0x0304, not 0x0300, and Readback
    // gives what was read, not what was expected. The compare also moves the chips on to the next
    // word.
    EXPECT_EQ(rig.driver->DataCompareSet({0x0102, 0x0300, 0x0506, 0x0708}), 0b0010);
    EXPECT_EQ(rig.driver->Readback(1), 0x0304);
    EXPECT_EQ(rig.driver->DataCompareBuff16(Page{0x12, 0x34}), 0);
    EXPECT_EQ(rig.driver->Readback(1), 0x1234);

    rig.fpga.SetReadDut(3);
    rig.BeginRead(Rig::OnAll(0), 1);
    // A stray read cycle here would move the column on, and the read below would give 0x1234.
    rig.driver->SetDataPins(0xFFFF, true);
    rig.driver->SetDataPins(0, false);
    EXPECT_EQ(rig.driver->ReadSingle(), 0x0708) << "moving the data pins is no bus cycle";
}

TEST(Driver, RestoresTheHardwareWhenItGoes) {
    for (const auto& [type, chip_select] :
         {std::pair{sim::BoardType::FpgaOnChipSelect3, 3U}, std::pair{sim::BoardType::FpgaOnChipSelect0, 0U}}) {
        Rig rig({.board = type});
        const u32 options = rig.board.OptionRegister(chip_select);
        rig.Start();
        // The pointer is copied because the driver that holds it is gone when the register is read
        // again.
        volatile u32* switch_mask = rig.driver->m_SM_SWITCH_MASK1_REG;
        rig.driver->SM_SetSwitchMask();
        theLM_Phapi.SetFPGAAccessWS(15);
        // If the option register had not changed, the check after the deletion would prove
        // nothing.
        ASSERT_NE(rig.board.OptionRegister(chip_select), options);

        NANDHardwareAPI::DeleteObj(std::exchange(rig.driver, nullptr));
        EXPECT_EQ(rig.board.OptionRegister(chip_select), options);
        EXPECT_EQ(ReadRegister(fpga::NAND_MODE_REG), 0U);
        EXPECT_EQ(hw::Read32(switch_mask), 0U);
        EXPECT_EQ(pPSCurPtrNum, 0U);
    }
}

TEST(Driver, CanBeDestroyedOnAnUnknownBoard) {
    Rig rig({.board = sim::BoardType::Unknown});
    // Start ends in an error partway, yet deleting the driver must still work and bring
    // pPSCurPtrNum back to 0.
    EXPECT_THAT(ErrorOf([&] { rig.Start(); }), HasSubstr("37 "));
    NANDHardwareAPI::DeleteObj(std::exchange(rig.driver, nullptr));
    EXPECT_EQ(pPSCurPtrNum, 0U);
}

}  // namespace
}  // namespace nandgang::test
