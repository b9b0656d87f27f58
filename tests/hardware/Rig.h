// The bus driver on a simulated board with a chip in every socket, and the command sequences that the tests share.
#pragma once

#include <gmock/gmock.h>

#include "frame/LM_Phapi.h"
#include "nand/NANDAPI.h"
#include "sim/Board.h"
#include "sim/Host.h"
#include "sim/Os.h"
#include "support/SamePage.h"

namespace nandgang::test {

using Cmd = sim::NandDie::Command;
using Page = std::vector<u8>;

inline constexpr u8 kGoodStatus = 0xC0;

inline sim::ChipSpec LargePageChip(u32 bus_bits = 8, u32 main_bytes = 2048) {
    return {.geometry = {.main_bytes = main_bytes, .spare_bytes = main_bytes / 32, .bus_bits = bus_bits}};
}

inline sim::ChipSpec SmallPageChip(u32 bus_bits = 8) {
    return {.geometry = {2048, 32, 512, 16, bus_bits}, .column_cycles = 1, .row_cycles = 2, .two_cycle_read = false};
}

inline Page Copy(ConstBytes bytes) {
    return {bytes.begin(), bytes.end()};
}

struct RigOptions {
    sim::ChipSpec chip = LargePageChip();
    sim::FpgaModel fpga = sim::kAcceleratedFpga;
    bool legacy = true;
    sim::BoardType board = sim::BoardType::FpgaOnChipSelect3;
};

class Rig {
public:
    // The driver is created, but not initialised. Misuse of a chip that is not taken fails the test.
    explicit Rig(RigOptions rig_options = {});
    ~Rig();

    // Initialises the driver, the engine and the pins, and enables the chips.
    void Start();
    void InitEngine(u32 busy_poll_delay = 0);

    sim::NandChip& Chip(u32 dut) { return *chips[dut]; }
    std::vector<std::string> TakeMisuse();
    Page Pattern(u32 seed) const;
    u32 PageWords() const { return options.chip.geometry.PageBytes() / options.chip.geometry.WordBytes(); }
    u32 Row(u32 block, u32 page) const { return block * options.chip.geometry.pages_per_block + page; }
    static PerDut<u32> OnAll(u32 row) { return {row, row, row, row}; }

    // Cycle by cycle. The waits answer with the DUTs whose status did not turn good.
    void SendAddress(const PerDut<u32>& rows, std::optional<u32> column = 0);
    u16 AwaitStatus(u8 status = kGoodStatus);
    u16 Program(const PerDut<u32>& rows, ConstBytes data);
    u16 Erase(u32 block);
    void BeginRead(const PerDut<u32>& rows, u32 column = 0, u8 command = Cmd::kRead);
    u16 Compare(const PerDut<u32>& rows, ConstBytes data);

    // Fills a buffer and an address set of the engine.
    void Load(const PerDut<u32>& rows, ConstBytes data, bool second);

    RigOptions options;
    PerDut<std::unique_ptr<sim::NandChip>> chips;
    std::string debug;
    sim::Os os;
    sim::Board board;
    sim::Fpga& fpga = board.GetFpga();
    sim::Host host{fpga, {}};
    NANDHardwareAPI* driver = nullptr;

private:
    std::array<std::size_t, kDutCount> m_misuse_taken{};
};

// "CODE SOURCE: TEXT" of the error report by which `step` ends; empty if it returns.
std::string ErrorOf(const std::function<void()>& step);

inline u32 ReadRegister(u32 index) {
    return hw::Read32(sim::Fpga::RegisterAddress(index));
}

}  // namespace nandgang::test
