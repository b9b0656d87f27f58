/*
 * Tests the services that LM_Phapi gives to algorithms: blocks from the module buffer, error
 * reports, wait states of the controller board, and the selection and mode registers of the FPGA.
 * The state is static, so every test relies on the rig to start it afresh. Whether a host is
 * registered decides where an error goes: to the host as a report, which ReportOf catches, or to
 * the debug channel.
 */
#include "FrameTest.h"
#include "platform/fpga.h"
#include "platform/hardware.h"

namespace nandgang::test {
namespace {

using ModuleBuffer = FrameTest;
using HardwareServices = FrameTest;

u8* Take(u32 size) {
    return static_cast<u8*>(LM_Phapi::AlignedBufGet(size));
}

TEST_F(ModuleBuffer, BlocksAreRoundedToWordsAndComeBackInReverseOrder) {
    LM_Phapi::AlignedBufFree(nullptr);
    // Even a request for 0 bytes takes one word, so the next block starts at 4. The 5 bytes there
    // are rounded to 8, which puts the third block at 12, and its 384 bytes put the fourth at 396.
    u8* const start = Take(0);
    EXPECT_EQ(Take(5), start + 4);
    EXPECT_EQ(Take(384), start + 12);
    EXPECT_EQ(Take(1), start + 396);

    // The address does not choose the block: each call releases the latest one. The first call
    // gives back the block at 396, the second the one at 12, where the next request then lands.
    LM_Phapi::AlignedBufFree(start);
    LM_Phapi::AlignedBufFree(start);
    EXPECT_EQ(Take(1), start + 12);
}

TEST_F(ModuleBuffer, ObjectsAreAlignedForAnyType) {
    // The blocks are not released in between, so each size must also leave the start of the next
    // block aligned; plain requests are rounded only to 4 bytes.
    for (std::size_t size : {1, 20, 36}) {
        EXPECT_EQ(hw::AddressOf(Take(ModuleBufferSize(size))) % alignof(std::max_align_t), 0U);
    }
}

TEST_F(ModuleBuffer, ARequestThatDoesNotFitIsReportedAndChangesNothing) {
    LM_Phapi::LMRegisterAPI(&host);
    u8* const start = Take(336);
    EXPECT_EQ(ReportOf([] { Take(14001); }), "31 LM_Phapi: unable to alloc 14001 bytes");
    // Rounding this size up to a word in 32 bits would wrap to 0, so the limit has to hold without
    // that sum. The refused requests take nothing: 336 + 14000 then fill the 14336 bytes exactly.
    EXPECT_EQ(ReportOf([] { Take(0xFFFFFFFF); }), "31 LM_Phapi: unable to alloc 4294967295 bytes");
    EXPECT_EQ(Take(14000), start + 336);
    // Null releases the latest block too, here the 14000 bytes. One block remains, and twelve more
    // reach the limit of 13.
    LM_Phapi::AlignedBufFree(nullptr);

    for (int block = 2; block <= 13; ++block) Take(4);
    EXPECT_EQ(ReportOf([] { Take(4); }), "31 LM_Phapi: too many elements allocated");
    EXPECT_EQ(pPSCurPtrNum, 13U);
}

TEST_F(HardwareServices, WithoutAHostReportsGoToTheDebugChannel) {
    EXPECT_EQ(Take(14337), nullptr);
    EXPECT_THAT(TakeDebug(), testing::MatchesRegex("Error at LM_Phapi line [0-9]+: unable to alloc 14337 bytes\n"));

    LM_Phapi::ExceptionThrow(39, 12, "somewhere", nullptr);
    EXPECT_EQ(TakeDebug(), "Error at somewhere line 12\n");

    theLM_Phapi.SetFPGAAccessWS(3);
    EXPECT_THAT(TakeDebug(), testing::EndsWith(": unknown Controller Board type\n"));
}

TEST_F(HardwareServices, AReportNamesItsCallersFileAndLine) {
    LM_Phapi::LMRegisterAPI(&host);
    // The report must come from exactly two lines further down, so keep these lines together.
    const int line = __LINE__ + 2;
    try {
        ExcErrorMsg(ERR_ADDRESS, "text");
    } catch (const sim::ErrorReport& report) {
        EXPECT_EQ(report.line, line);
        EXPECT_EQ(report.source, "lm_phapi_test");
    }
    EXPECT_TRUE(LM_Phapi::m_initialized);

    // The path that the name comes from begins at the project, so that an object holds no folder of the build machine.
    EXPECT_STREQ(ErrorAt(ERR_ADDRESS).path, "tests/frame/lm_phapi_test.cpp");
}

TEST(ControllerBoard, WaitStatesAreSetAndRestoredOnTheFpgasChipSelect) {
    struct Case {
        sim::BoardType type;
        u32 chip_select;
        u32 other_bits;
        const char* debug;
    };
    // From 0xFFF08956, bits 4 to 7 take the wait states: 15 gives 0xF0, and -1 brings back the
    // 0x50 found at the start. On chip select 3 bit 15 is cleared as well and stays cleared after
    // the restore; the debug line for it appears once, however often the wait states are set.
    for (const Case& board : {Case{sim::BoardType::FpgaOnChipSelect3, 3, 0xFFF00906,
                                   "LM_Phapi::SetFPGAAccessWS: patching mem controller setup\n"},
                              Case{sim::BoardType::FpgaOnChipSelect0, 0, 0xFFF08906, ""}}) {
        FrameRig rig(board.type);
        LM_Phapi::LMRegisterAPI(&rig.host);
        u32& options = rig.board.OptionRegister(board.chip_select) = 0xFFF08956;
        const u32& untouched = rig.board.OptionRegister(3 - board.chip_select) = 0x12348678;

        theLM_Phapi.SetFPGAAccessWS(15);
        EXPECT_EQ(options, board.other_bits | 0xF0);
        // -1 is the only negative value with a meaning, so -2 is refused like 16, and the register
        // keeps its value.
        for (int wrong : {16, -2}) {
            EXPECT_EQ(ReportOf([&] { theLM_Phapi.SetFPGAAccessWS(wrong); }),
                      "39 LM_Phapi: " + std::to_string(wrong) + " wait states are outside 0 to 15");
        }
        EXPECT_EQ(options, board.other_bits | 0xF0);

        theLM_Phapi.SetFPGAAccessWS(-1);
        EXPECT_EQ(options, board.other_bits | 0x50);
        EXPECT_EQ(untouched, 0x12348678U);
        EXPECT_EQ(rig.TakeDebug(), board.debug);
    }
}

TEST(ControllerBoard, AnUnknownOneIsReported) {
    FrameRig rig(sim::BoardType::Unknown);
    LM_Phapi::LMRegisterAPI(&rig.host);
    EXPECT_EQ(ReportOf([] { theLM_Phapi.ActiveDUTMaskGet(); }),
              "37 LM_Phapi: unable to determine Controller Board type");
}

TEST_F(HardwareServices, TheFpgasSelectionIsReadAsDutsAndSockets) {
    LM_Phapi::LMRegisterAPI(&host);
    u16 number = 0;
    EXPECT_FALSE(theLM_Phapi.ActiveReadSocketGet(&number));
    // The number is written even when the result is false.
    EXPECT_EQ(number, 4);

    board.GetFpga().SetReadDut(2);
    board.GetFpga().SetSingleSocketMode(true);
    EXPECT_TRUE(theLM_Phapi.ActiveReadDUTGet(&number));
    EXPECT_EQ(number, 3);
    EXPECT_TRUE(theLM_Phapi.ActiveReadSocketGet(&number));
    EXPECT_EQ(number, 2);
}

TEST_F(HardwareServices, LegacyModeChangesOnlyItsBit) {
    LM_Phapi::LMRegisterAPI(&host);
    auto* const mode = reinterpret_cast<volatile u16*>(host.FPGARegAddrGet(26));
    // A foreign bit is set beforehand, to show that switching bit 0x10 on and off preserves the
    // rest.
    hw::Write16(mode, 0x100);
    theLM_Phapi.SetNandLegacyMode(true);
    EXPECT_EQ(hw::Read16(mode), 0x110);
    theLM_Phapi.SetNandLegacyMode(false);
    EXPECT_EQ(hw::Read16(mode), 0x100);
}

TEST_F(HardwareServices, InterruptsStayMaskedUntilTheOutermostGuardEnds) {
    {
        const hw::InterruptGuard not_wanted(false);
        EXPECT_TRUE(board.InterruptsEnabled());
        const hw::InterruptGuard outer;
        { const hw::InterruptGuard inner; }
        EXPECT_FALSE(board.InterruptsEnabled());
    }
    EXPECT_TRUE(board.InterruptsEnabled());
}

}  // namespace
}  // namespace nandgang::test
