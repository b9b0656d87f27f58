// The FPGA's speed-up engine, which programs or compares a whole page from its block RAM. A transfer runs on the
// dies that were selected at its start, but only when its result is polled, so that a buffer reused too early shows.
#pragma once

#include "sim/NandBus.h"

namespace nandgang::sim {

struct EngineFaults {
    bool hangs = false;                // a transfer stays busy until the engine is reset
    bool ignores_reset = false;        // and even then
    std::optional<u32> dead_register;  // the offset of a register or RAM word whose bit 0 is stuck at 1
};

// Offsets count from the start of the FPGA's window.
class Engine {
public:
    Engine(NandBus& bus, u8 revision);

    u32 Read(u32 offset);
    void Write(u32 offset, u32 value);
    void WriteRam(u32 offset, ConstBytes bytes);
    bool RamHolds(u32 offset, ConstBytes bytes);

    // While it does, the processor's cycles do not reach the sockets.
    bool DrivesPins() const;

    EngineFaults& Faults() { return m_faults; }

private:
    struct Transfer {
        bool program = false;
        bool second = false;
        u32 words = 0;
        PerDut<NandDie*> dies{};
        u8 duts = 0;
    };

    u32& Register(u32 offset);
    Bytes Ram(u32 offset, std::size_t bytes);
    void StickDeadBit();
    void Control(u32 command);
    u32 Poll();

    void Run(const Transfer& transfer);
    void SendAddress(NandDie& die, u32 dut, bool second);
    bool ProgramPage(NandDie& die, u32 dut, bool second, ConstBytes data);
    std::optional<u32> CountBitErrors(NandDie& die, u32 dut, bool second, ConstBytes data);

    NandBus& m_bus;
    u8 m_revision;
    EngineFaults m_faults;
    std::array<u32, 12> m_registers{};
    std::vector<u8> m_ram;  // words high byte first
    std::optional<Transfer> m_pending;
};

}  // namespace nandgang::sim
