// The simulated chip and bus, on which every other test's verdict rests.
#include "Rig.h"

#include <bit>
#include <set>

namespace nandgang::test {
namespace {

using sim::Fault;
using sim::PageAddress;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

// Random bytes take most of the 256 values; anything that a program or an erase leaves, a few at most.
bool IsJunk(ConstBytes page) {
    // Random bytes filling a 2112-byte page are expected to miss fewer than one of the 256 values,
    // so 200 leaves ample margin. A page of 200 bytes or fewer could not count as junk.
    constexpr std::size_t kMostValues = 200;
    return std::set<u8>(page.begin(), page.end()).size() > kMostValues;
}

struct StartedRig : Rig {
    explicit StartedRig(const sim::ChipSpec& chip = LargePageChip()) : Rig({.chip = chip, .fpga = sim::kStandardFpga}) {
        Start();
    }

    void Commands(std::initializer_list<u8> commands) const {
        for (u8 command : commands) driver->WriteCommand(command);
    }

    u16 Reset() {
        Commands({Cmd::kReset});
        return AwaitStatus();
    }

    // Braces evaluate their elements from left to right, so the two read cycles come in the order
    // of the bytes. The casts drop the upper half of the bus, which reads 0xFF on an 8-bit chip.
    Page ReadId() const {
        Commands({Cmd::kReadId});
        driver->WriteAddress(0);
        return {static_cast<u8>(driver->ReadSingle()), static_cast<u8>(driver->ReadSingle())};
    }
};

TEST(Chip, AnswersWithItsId) {
    StartedRig rig;
    EXPECT_THAT(rig.ReadId(), ElementsAre(0xEC, 0xDA));
    rig.Chip(0).SetId(0x2C, 0xF1);
    EXPECT_THAT(rig.ReadId(), ElementsAre(0x2C, 0xF1));
}

TEST(Chip, ProgramOnlyClearsBitsUntilTheBlockIsErased) {
    StartedRig rig;
    const sim::NandChip& chip = rig.Chip(0);
    const PerDut<u32> rows = Rig::OnAll(rig.Row(7, 63));
    rig.Program(rows, Page{0xF0, 0x55});
    // The same data again asks for no bit back, so it is no overwrite. 0x3C over 0xF0 asks for two
    // bits that are already 0 and leaves 0xF0 & 0x3C = 0x30.
    rig.Program(rows, Page{0xF0, 0x55});
    EXPECT_THAT(chip.Overwrites(), IsEmpty());
    rig.Program(rows, Page{0x3C, 0xFF});
    EXPECT_THAT(Copy(chip.Page(7, 63).first(3)), ElementsAre(0x30, 0x55, 0xFF));
    EXPECT_THAT(chip.Overwrites(), ElementsAre(PageAddress{7, 63}));

    // The marks show that erasing block 7 leaves block 8 alone. A program of 0xFF leaves the page
    // blank but still counts, which makes 3 + 1 = 4; the erase resets neither that count nor the
    // list of overwrites.
    rig.Chip(0).MarkFactoryBad(8);
    EXPECT_EQ(rig.Erase(7), 0);
    rig.Program(rows, Page{0xFF});
    EXPECT_THAT(chip.WrittenPages(), ElementsAre(PageAddress{8, 0}, PageAddress{8, 1}));
    EXPECT_EQ(chip.Overwrites().size(), 1U);
    EXPECT_EQ(chip.ProgramCount(7), 4U);
    EXPECT_EQ(chip.EraseCount(7), 1U);
}

TEST(Chip, WriteProtectStopsProgramAndErase) {
    StartedRig rig;
    rig.Chip(0).MarkFactoryBad(1);
    rig.fpga.SetPinLevel(PIN_WP, PIN_LEVEL_LOW);
    EXPECT_EQ(rig.Program(Rig::OnAll(0), rig.Pattern(0)), 0xF);
    EXPECT_EQ(rig.Erase(1), 0xF);
    // Good status is 0xC0. A protected chip is ready but shows 0x40, with bit 7 clear, so the two
    // attempts above name all four DUTs. The marks left in block 1 prove that the erase did
    // nothing.
    EXPECT_EQ(rig.AwaitStatus(0x40), 0);
    EXPECT_THAT(rig.Chip(0).WrittenPages(), ElementsAre(PageAddress{1, 0}, PageAddress{1, 1}));
}

TEST(Chip, FaultsShowInTheStatusOrNotAtAll) {
    for (const Fault::On on : {Fault::On::Program, Fault::On::Erase}) {
        StartedRig rig;
        rig.Chip(0).Inject({on, Fault::Effect::Fails, 1});
        rig.Chip(1).Inject({on, Fault::Effect::DoesNothing, 1});
        rig.Chip(2).Inject({on, Fault::Effect::StaysBusy, 1});
        rig.Chip(3).Inject({.on = on, .effect = Fault::Effect::Fails, .block = 1, .spared = 1});
        // The two marked pages make an erase that did nothing visible. The program writes a single
        // 0, because pattern data in a factory-bad block would be recorded as misuse.
        for (u32 dut : kDuts) rig.Chip(dut).MarkFactoryBad(1);
        const bool erase = on == Fault::On::Erase;
        const auto attempt = [&] { return erase ? rig.Erase(1) : rig.Program(Rig::OnAll(rig.Row(1, 2)), Page{0}); };

        // DUT 0 fails and DUT 2 stays busy. DUT 1 does nothing yet reports good status, and DUT 3
        // is spared once, so it fails from the second attempt on: 0b0101 becomes 0b1101.
        EXPECT_EQ(attempt(), 0b0101);
        // What failed holds junk: the page programmed, or every page of the block erased.
        EXPECT_EQ(rig.Chip(0).WrittenPages().size(), erase ? 64U : 3U);
        EXPECT_TRUE(IsJunk(rig.Chip(0).Page(1, erase ? 0 : 2)));
        for (u32 dut : {1, 2}) EXPECT_EQ(rig.Chip(dut).WrittenPages().size(), 2U);
        EXPECT_EQ(rig.Chip(3).WrittenPages().size(), erase ? 0U : 3U);
        EXPECT_EQ(attempt(), 0b1101);
        EXPECT_EQ(rig.Chip(3).WrittenPages().size(), erase ? 64U : 3U);
        EXPECT_TRUE(IsJunk(rig.Chip(3).Page(1, 2)));

        // A reset ends the busy state that the fault left on DUT 2 and the failed status of DUTs 0
        // and 3, but it does not bring back a hung chip.
        rig.Chip(1).Hang();
        EXPECT_EQ(rig.Reset(), 0b0010);
    }
}

TEST(Chip, ColumnsCountBusWords) {
    const struct {
        sim::ChipSpec chip;
        u8 command;
        u32 column;
        u32 byte;
    } cases[] = {
        {LargePageChip(), Cmd::kRead, 2053, 2053},
        {LargePageChip(16), Cmd::kRead, 1026, 2053},
        {SmallPageChip(), Cmd::kReadSpare, 5, 517},
        {SmallPageChip(16), Cmd::kReadSpare, 2, 517},
    };
    for (const auto& test : cases) {
        StartedRig rig(test.chip);
        rig.Chip(0).SetByte(9, 1, test.byte, 0x5A);
        rig.BeginRead(Rig::OnAll(rig.Row(9, 1)), test.column, test.command);
        // On 16 bits, column 1026 is bytes 2052 and 2053, and the even byte is the upper half; it
        // is blank, hence 0xFF. On 8 bits the upper half reads 0xFF anyway. The spare command
        // counts from byte 512: 512 + 2 * 2 = 516, and the word there ends with byte 517.
        EXPECT_EQ(rig.driver->ReadSingle(), 0xFF5A);
    }
}

TEST(Chip, SocketsThatAreOffEmptyOrDeselectedTakeNoPart) {
    StartedRig rig;
    // Chip enable goes low just for the sockets that are on at that moment. DUT 2, switched back
    // on afterwards, is therefore active but deselected, while DUT 1 is selected but off.
    rig.driver->PinSet(PIN_CE, PIN_LEVEL_HIGH);
    rig.fpga.SetEnabled(2, false);
    rig.driver->PinSet(PIN_CE, PIN_LEVEL_LOW);
    rig.fpga.SetEnabled(2, true);
    rig.fpga.SetEnabled(1, false);
    rig.fpga.Remove(3);

    EXPECT_EQ(rig.Program(Rig::OnAll(0), rig.Pattern(0)), 0b0100) << "an active socket that does not answer fails";
    for (u32 dut : kDuts) EXPECT_EQ(rig.Chip(dut).IsPageErased(0, 0), dut != 0);
    EXPECT_EQ(rig.Compare(Rig::OnAll(1), Page(8, 0xFF)), 0b0100) << "and does not pass for blank";
}

TEST(Chip, EachDieHasItsChipEnableItsIdAndItsBlocks) {
    for (const bool from_zero : {false, true}) {
        StartedRig rig(
            {.dies = {{0xD1, PIN_CE, 0, 1023}, {0xD2, PIN_ADX20, 1024, 2047}}, .dies_count_from_zero = from_zero});
        rig.driver->PinSet(PIN_CE, PIN_LEVEL_HIGH);
        rig.driver->PinSet(PIN_ADX20, PIN_LEVEL_LOW);
        EXPECT_THAT(rig.ReadId(), ElementsAre(0xEC, 0xD2));
        // The second die holds blocks 1024 to 2047. Counting from zero, its address 6 is block
        // 1024 + 6 = 1030; otherwise it answers to 1030 itself. The swapped address further down
        // falls outside the die and must leave nothing written.
        rig.Program(Rig::OnAll(rig.Row(from_zero ? 6 : 1030, 1)), Page{0});
        EXPECT_THAT(rig.TakeMisuse(), IsEmpty());

        rig.Program(Rig::OnAll(rig.Row(from_zero ? 1030 : 6, 2)), Page{0});
        EXPECT_THAT(rig.TakeMisuse(), Contains(testing::HasSubstr("beyond the array")));
        EXPECT_THAT(rig.Chip(0).WrittenPages(), ElementsAre(PageAddress{1030, 1}));

        rig.driver->PinSet(PIN_CE, PIN_LEVEL_LOW);
        EXPECT_THAT(rig.TakeMisuse(), Contains("two dies enabled at once"));
    }
}

TEST(Chip, TheOtpAreaLiesApartUntilAReset) {
    StartedRig rig({.otp_entry = {0x30, 0x65}});
    rig.Commands({0x30, 0x65});
    rig.Program(Rig::OnAll(2), rig.Pattern(0));
    EXPECT_EQ(Copy(rig.Chip(0).OtpPage(0, 2)), rig.Pattern(0));
    EXPECT_THAT(rig.Chip(0).WrittenPages(), IsEmpty());

    rig.Commands({Cmd::kRead});
    rig.SendAddress(Rig::OnAll(2));
    rig.Commands({Cmd::kReadConfirm});
    rig.host.DelayShort(5);
    EXPECT_EQ(rig.driver->DataCompareBuff8(rig.Pattern(0)), 0);

    rig.Reset();
    EXPECT_EQ(rig.Compare(Rig::OnAll(2), Page(2112, 0xFF)), 0);
}

TEST(Chip, AcceptsWhatTheAlgorithmRightlyDoes) {
    StartedRig rig;
    // No expectation follows on these steps, because the rig itself fails on misuse that is not
    // taken. A read may stay without its confirm, and a write of all ones outside a program is
    // accepted, where a 0 would be recorded as data with no program pending.
    rig.Commands({Cmd::kRead});
    rig.SendAddress(Rig::OnAll(0));
    rig.AwaitStatus();
    rig.Commands({Cmd::kRead});
    rig.driver->ReadGang();
    rig.driver->WriteGang(0xFF);

    rig.Commands({Cmd::kReset, Cmd::kReset});
    rig.driver->WriteGang(0xFFFF);
    rig.AwaitStatus();

    Page data = rig.Pattern(0);
    rig.Program(Rig::OnAll(0), data);
    rig.BeginRead(Rig::OnAll(0));
    rig.Commands({Cmd::kReadConfirm});
    // Reading past the page gives 0xFF without a complaint, so 2112 + 8 = 2120 bytes match.
    // Writing past it would be recorded.
    data.resize(data.size() + 8, 0xFF);
    EXPECT_EQ(rig.driver->DataCompareBuff8(data), 0);
}

TEST(Chip, TakesPagesInOrderAndAFewProgramsOfEachBetweenErases) {
    StartedRig rig;
    const auto program = [&](u32 block, u32 page) { return rig.Program(Rig::OnAll(rig.Row(block, page)), Page{0}); };
    // Page 1 may be skipped, and page 2 takes its full 4 programs. The erase restarts both the
    // order and the count, so page 1 is then allowed and takes 4 of its own.
    for (const u32 page : {0, 0, 2, 2, 2, 2, 63}) EXPECT_EQ(program(3, page), 0);
    EXPECT_EQ(rig.Erase(3), 0);
    for (const u32 page : {1, 1, 1, 1}) EXPECT_EQ(program(3, page), 0);

    // Into a factory-bad block the algorithm writes marks and fills as it must.
    for (u32 dut : kDuts) {
        rig.Chip(dut).MarkFactoryBad(5);
        rig.Chip(dut).MarkFactoryBad(6, 63, 2048, 0x00);
    }
    for (const u32 block : {5, 6}) {
        // The falling page order is accepted in a factory-bad block. Page 1 still gets no more
        // than 4 programs.
        for (const u32 page : {63, 1, 0, 1, 0, 1, 0, 1}) program(block, page);
    }
    EXPECT_THAT(rig.TakeMisuse(), IsEmpty());
}

TEST(Chip, AFailingReadFlipsBitsAndASilentOneGivesThePageRegister) {
    StartedRig rig;
    rig.Chip(0).Inject({Fault::On::Read, Fault::Effect::Fails, 4, 1});
    rig.Chip(1).Inject({Fault::On::Read, Fault::Effect::DoesNothing, 4, 1});
    const Page first = rig.Pattern(0);
    const Page second = rig.Pattern(1);
    rig.Program(Rig::OnAll(rig.Row(4, 0)), first);
    rig.Program(Rig::OnAll(rig.Row(4, 1)), second);

    // Loads page 0 into DUT 1's page register. The silent read of page 1 then leaves that content
    // in place, so DUT 1 mismatches `second` and, after the next load of page 0, matches `first`:
    // 0b0011, then 0b1101.
    EXPECT_EQ(rig.Compare(Rig::OnAll(rig.Row(4, 0)), first), 0);
    EXPECT_EQ(rig.Compare(Rig::OnAll(rig.Row(4, 1)), second), 0b0011);
    EXPECT_EQ(rig.Compare(Rig::OnAll(rig.Row(4, 0)), first), 0);
    EXPECT_EQ(rig.Compare(Rig::OnAll(rig.Row(4, 1)), first), 0b1101);

    // One bit of each byte is wrong.
    rig.BeginRead(Rig::OnAll(rig.Row(4, 1)));
    for (const u8 expected : std::span(second).first(16)) {
        EXPECT_EQ(std::popcount(static_cast<u8>(rig.driver->ReadSingle() ^ expected)), 1);
    }
}

TEST(Chip, RecordsMisuse) {
    using Step = void (*)(StartedRig&);
    // A step runs on all four sockets of a fresh rig, so its text must come once per chip with
    // nothing beside it. Several values sit just past a limit: 0x20000 = 2048 * 64 is the first
    // row beyond the array, and 2112 is the first column beyond the page.
    const std::pair<const char*, Step> cases[] = {
        {"a program of block 2048, beyond the array",
         [](StartedRig& rig) { rig.Program(Rig::OnAll(0x20000), Page{0}); }},
        {"an erase of block 65535, beyond the array", [](StartedRig& rig) { rig.Erase(0xFFFF); }},
        {"a read from column 2112, beyond the page", [](StartedRig& rig) { rig.BeginRead(Rig::OnAll(0), 2112); }},
        {"data past the page's end", [](StartedRig& rig) { rig.Program(Rig::OnAll(0), Page(2113)); }},
        {"data with no program pending", [](StartedRig& rig) { rig.driver->WriteGang(0); }},
        {"an address cycle that no command asks for", [](StartedRig& rig) { rig.driver->WriteAddress(0); }},
        {"unknown command 42h", [](StartedRig& rig) { rig.Commands({0x42}); }},
        {"a command while busy",
         [](StartedRig& rig) {
             rig.Commands({Cmd::kReset, Cmd::kProgram});
         }},
        {"a program without its first command or its whole address",
         [](StartedRig& rig) {
             rig.Commands({Cmd::kProgram, Cmd::kProgramConfirm});
         }},
        {"a data read while busy",
         [](StartedRig& rig) {
             rig.Commands({Cmd::kReset});
             rig.driver->ReadGang();
         }},
        {"a program of block 3, page 2 after its page 5",
         [](StartedRig& rig) {
             rig.Program(Rig::OnAll(rig.Row(3, 5)), Page{0});
             rig.Program(Rig::OnAll(rig.Row(3, 2)), Page{0});
         }},
        {"data programmed into factory-bad block 3, page 2",
         [](StartedRig& rig) {
             for (u32 dut : kDuts) rig.Chip(dut).MarkFactoryBad(3);
             rig.Program(Rig::OnAll(rig.Row(3, 2)), rig.Pattern(0));
         }},
        {"a program of block 3, page 6 beyond the 4 that a page takes between erases",
         [](StartedRig& rig) {
             for (int program = 0; program < 5; ++program) rig.Program(Rig::OnAll(rig.Row(3, 6)), Page{0});
         }},
    };
    for (const auto& [text, step] : cases) {
        StartedRig rig;
        step(rig);
        EXPECT_THAT(rig.TakeMisuse(), ElementsAre(text, text, text, text));
    }
}

// Every die takes the read cycles of the single-socket port, however many of them the simulator runs at once.
TEST(Fpga, ReadsOfOneSocketMoveEveryDieAlong) {
    for (const u32 bus_bits : {8U, 16U}) {
        StartedRig rig(LargePageChip(bus_bits));
        const auto word = [&](u32 dut, u32 index) {
            const Page page = rig.Pattern(dut);
            return static_cast<u16>(bus_bits == 8 ? 0xFF00 | page[index] : page[2 * index] << 8 | page[2 * index + 1]);
        };
        for (u32 dut : kDuts) rig.Chip(dut).SetPage(9, 1, rig.Pattern(dut));
        rig.fpga.SetReadDut(2);
        rig.BeginRead(Rig::OnAll(rig.Row(9, 1)));
        constexpr u32 kWordsRead = 600;
        for (u32 index = 0; index < kWordsRead; ++index) ASSERT_EQ(rig.driver->ReadSingle(), word(2, index)) << index;
        rig.fpga.SetReadDut(0);
        // DUT 2 has given words 0 to 599, so DUT 0 must go on with its own word 600 although it
        // was not the socket being read. A die left behind would give word 0.
        EXPECT_EQ(rig.driver->ReadSingle(), word(0, kWordsRead));
        for (u32 dut : kDuts) EXPECT_EQ(rig.driver->Readback(dut), word(dut, kWordsRead)) << dut;
    }
}

TEST(Fpga, CountsARunOfBusyPollsAsOneAccess) {
    const auto accesses_of_a_page = [](u32 busy_polls) {
        StartedRig rig({.busy_polls = busy_polls});
        const u64 before = rig.fpga.Accesses();
        EXPECT_EQ(rig.Program(Rig::OnAll(0), rig.Pattern(0)), 0);
        return rig.fpga.Accesses() - before;
    };
    // Polling must not change the figure, or it would depend on how long the chip is busy. The
    // lower bound below is one access for each of the 2112 data bytes.
    EXPECT_EQ(accesses_of_a_page(0), accesses_of_a_page(8));
    EXPECT_GT(accesses_of_a_page(0), 2112U);
}

}  // namespace
}  // namespace nandgang::test
