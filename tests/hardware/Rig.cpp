/*
 * Builds a board with a simulated chip in every DUT position and drives it through
 * NANDHardwareAPI, as an algorithm would. The constructor creates the driver and Start makes it
 * ready, with the engine set up only if the speed-up is installed. Program, Erase and Compare then
 * send whole command sequences to the gang and return a mask with a bit for each DUT that failed.
 * The chips record misuse throughout, and the destructor fails the test if any of it was not
 * taken.
 */
#include "Rig.h"

namespace nandgang::test {
namespace {

// Bounds the wait, so that a chip that never reports the expected status ends as a set bit in the
// result instead of a hang.
constexpr int kPolls = 10;
constexpr u8 kStatusBitsChecked = 0xC1;

}  // namespace

Rig::Rig(RigOptions rig_options)
    : options(std::move(rig_options)),
      os([this](std::string_view text) { debug += text; }),
      board(options.fpga, options.board) {
    for (u32 dut : kDuts) {
        chips[dut] = std::make_unique<sim::NandChip>(options.chip);
        fpga.Insert(dut, Chip(dut));
    }
    LM_Phapi::StartAfresh();
    LM_Phapi::LMRegisterAPI(&host);
    driver = NANDHardwareAPI::CreateObj();
}

Rig::~Rig() {
    // The driver goes first, while the host is still registered. A test that provokes misuse on
    // purpose must call TakeMisuse before this point.
    NANDHardwareAPI::DeleteObj(driver);
    LM_Phapi::StartAfresh();
    EXPECT_THAT(TakeMisuse(), testing::IsEmpty());
}

void Rig::Start() {
    driver->Initialize(&host, options.legacy);
    if (driver->SpeedUpInstalled()) InitEngine();
    if (options.legacy) {
        driver->InitPins(PIN_CE, PIN_ADX6, PIN_ADX7, PIN_ADX5, PIN_ADX4);
    } else {
        driver->InitPins(PIN_CE, PIN_WE_A, PIN_OE_A, PIN_ADX18, PIN_ADX17);
    }
    driver->PinSet(PIN_CE, PIN_LEVEL_LOW);
}

void Rig::InitEngine(u32 busy_poll_delay) {
    const sim::ChipSpec& chip = options.chip;
    const NAND_API_PARMS parms{.PageSize = PageWords(),
                               .NumAddrBytes = chip.column_cycles + chip.row_cycles,
                               .DataWidth = chip.geometry.bus_bits,
                               .WaitStates = 2,
                               .TwoByteReadCmd = chip.two_cycle_read,
                               .uSdelayBusyPoll = busy_poll_delay};
    driver->SetFPGADefaults();
    driver->SM_InitNandParameters(&parms);
}

std::vector<std::string> Rig::TakeMisuse() {
    std::vector<std::string> lines;
    for (u32 dut : kDuts) {
        // The chips keep their full record; the counter for each DUT remembers how much was handed
        // out, so a line is returned once.
        const std::vector<std::string>& record = Chip(dut).Misuse();
        while (m_misuse_taken[dut] < record.size()) lines.push_back(record[m_misuse_taken[dut]++]);
    }
    return lines;
}

Page Rig::Pattern(u32 seed) const {
    Page page(options.chip.geometry.PageBytes());
    // i * 7 alone repeats every 256 bytes; adding i / 256 makes each such stretch differ. With
    // seed 1, byte 0 is 31 and byte 256 is 32.
    for (u32 i = 0; i < page.size(); ++i) page[i] = static_cast<u8>(i * 7 + i / 256 + seed * 31);
    return page;
}

void Rig::SendAddress(const PerDut<u32>& rows, std::optional<u32> column) {
    // Low byte first: row 0x12345 in three cycles goes out as 0x45, 0x23, 0x01. The column is the
    // same for all DUTs and is skipped when absent, as an erase needs, while each DUT gets its own
    // row.
    for (u32 cycle = 0; column && cycle < options.chip.column_cycles; ++cycle) {
        driver->WriteAddress(static_cast<u8>(*column >> 8 * cycle));
    }
    for (u32 cycle = 0; cycle < options.chip.row_cycles; ++cycle) {
        PerDut<u16> bytes{};
        for (u32 dut : kDuts) bytes[dut] = static_cast<u8>(rows[dut] >> 8 * cycle);
        driver->AddrWriteSet(bytes);
    }
}

u16 Rig::AwaitStatus(u8 status) {
    hw::Write16(sim::Fpga::CompareValue(), status);
    // Set bits in the mask are ignored, so only the bits of 0xC1 are compared with the status. The
    // mask for data must be put back afterwards, or later comparisons would overlook differences;
    // on an 8-bit bus it hides the upper byte.
    hw::Write16(sim::Fpga::CompareMask(), static_cast<u16>(~kStatusBitsChecked));
    driver->WriteCommand(Cmd::kStatus);
    u16 waiting = kAllDuts;
    for (int poll = 0; poll < kPolls && waiting != 0; ++poll) waiting = driver->ReadGang();
    hw::Write16(sim::Fpga::CompareMask(), options.chip.geometry.bus_bits == 8 ? 0xFF00 : 0);
    return waiting;
}

u16 Rig::Program(const PerDut<u32>& rows, ConstBytes data) {
    driver->WriteCommand(Cmd::kProgram);
    SendAddress(rows);
    if (options.chip.geometry.bus_bits == 8) {
        driver->DataWriteBuff8(data);
    } else {
        driver->DataWriteBuff16(data);
    }
    driver->WriteCommand(Cmd::kProgramConfirm);
    return AwaitStatus();
}

u16 Rig::Erase(u32 block) {
    driver->WriteCommand(Cmd::kErase);
    SendAddress(OnAll(Row(block, 0)), std::nullopt);
    driver->WriteCommand(Cmd::kEraseConfirm);
    return AwaitStatus();
}

void Rig::BeginRead(const PerDut<u32>& rows, u32 column, u8 command) {
    driver->WriteCommand(command);
    SendAddress(rows, column);
    if (options.chip.two_cycle_read) driver->WriteCommand(Cmd::kReadConfirm);
    // Polling leaves the chips putting out their status, so the read command is sent once more,
    // without an address, to switch them back to the data.
    AwaitStatus();
    driver->WriteCommand(command);
}

u16 Rig::Compare(const PerDut<u32>& rows, ConstBytes data) {
    BeginRead(rows);
    return options.chip.geometry.bus_bits == 8 ? driver->DataCompareBuff8(data) : driver->DataCompareBuff16(data);
}

void Rig::Load(const PerDut<u32>& rows, ConstBytes data, bool second) {
    EngineAddress words{};
    for (u32 cycle = 0; cycle < options.chip.row_cycles; ++cycle) {
        // One word for each address cycle, with one byte for each DUT: rows 0x45 on DUT 0 and 0x46
        // on DUT 1 give 0x4645 in the first row cycle. The column words stay 0, so the page starts
        // at its first byte.
        for (u32 dut : kDuts) words[options.chip.column_cycles + cycle] |= (rows[dut] >> 8 * cycle & 0xFF) << 8 * dut;
    }
    driver->SM_SetNandAddr(words, second);
    driver->CopyData2BRAM(data, second);
}

std::string ErrorOf(const std::function<void()>& step) {
    try {
        step();
        return "";
    } catch (const sim::ErrorReport& report) {
        return std::to_string(report.code) + " " + report.source + ": " + report.text;
    }
}

}  // namespace nandgang::test
