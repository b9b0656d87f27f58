// The programmer's FPGA at register level: the data ports, the comparator and the per-socket registers, with the
// speed-up engine and the four sockets behind them.
#pragma once

#include "platform/hardware.h"
#include "sim/Engine.h"
#include "sim/NandBus.h"

namespace nandgang::sim {

struct FpgaModel {
    u16 version = 0xF110;
    u8 revision = 6;
};

inline constexpr FpgaModel kAcceleratedFpga{0xF110, 6};
inline constexpr FpgaModel kStandardFpga{0x000C, 0};  // has no engine

class Fpga {
public:
    // Where the board maps it. Nothing lies there on the workstation, so an access that goes round the
    // accessors crashes.
    static constexpr std::uintptr_t kBase = hw::kFpgaBusAddress;
    static constexpr u32 kWindowBytes = 0x20000;

    explicit Fpga(FpgaModel model = {});
    Fpga(const Fpga&) = delete;
    Fpga& operator=(const Fpga&) = delete;

    // The addresses that the host hands out.
    static volatile u32* RegisterAddress(u32 index);
    static volatile u16* PortA();
    static volatile u16* GangPort();
    static volatile u16* SingleSocketPort();
    static volatile u16* CompareValue();
    static volatile u16* CompareMask();

    // The chip stays the caller's. Sockets are on, and pins high, until they are set otherwise.
    void Insert(u32 dut, NandChip& chip) { Bus().Insert(dut, &chip); }
    void Remove(u32 dut) { Bus().Insert(dut, nullptr); }
    NandChip* Chip(u32 dut) const { return m_bus.Chip(dut); }
    void SetEnabled(u32 dut, bool enabled) { Bus().SetEnabled(dut, enabled); }
    u8 ActiveDuts() const { return m_bus.ActiveDuts(); }  // occupied and on

    // The DUT that the single-socket port reads, and MODE_REG's single-socket bit.
    void SetReadDut(u32 dut) {
        EndRun();
        m_read_dut = dut;
    }
    void SetSingleSocketMode(bool on);

    void SetPinLevel(PIN_NAME_E pin, PIN_LEVEL_E level) { Bus().SetPinLevel(pin, level); }
    PIN_LEVEL_E PinLevel(PIN_NAME_E pin) const { return m_bus.PinLevel(pin); }
    // Outside legacy mode, the ADX pins that the adapter wires to ALE and CLE.
    void AssignLatchPins(PIN_NAME_E ale, PIN_NAME_E cle);

    // For the host's waits: every chip that is busy, and not stuck, gets ready.
    void LetTimePass() { Bus().LetTimePass(); }

    // Bus accesses by offset in the window; a 16-bit register ignores the upper half.
    u32 Read(u32 offset);
    void Write(u32 offset, u32 value);
    void WriteRam(u32 offset, ConstBytes bytes);
    bool RamHolds(u32 offset, ConstBytes bytes);

    // Accesses so far, a run of busy polls counting as one.
    u64 Accesses() const { return m_accesses; }

    // `dead_register` may also name one of the FPGA's own registers.
    EngineFaults& Faults() { return m_engine.Faults(); }
    static u32 OffsetOf(const volatile void* address) { return static_cast<u32>(hw::AddressOf(address) - kBase); }

private:
    // The numbered registers lie a word apart from offset 0, the engine's follow, and then these.
    enum Port : u32 {
        kGangPort = 0x100,
        kSingleSocketPort = 0x104,
        kCompareValue = 0x108,
        kCompareMask = 0x10C,
        kPortA = 0x110,
    };

    // Shared data cycles are by far the most frequent accesses, so they reach the dies in runs, and so do the reads
    // of one socket's data. Any other access ends the run first, which keeps it invisible.
    static constexpr std::size_t kRunBytes = 256;
    struct Run {
        u32 port = kGangPort;  // of a run of reads
        bool wide = false;
        std::size_t done = 0;
        std::size_t read_size = 0;  // 0 unless it is a run of reads
        std::size_t write_size = 0;
        const u8* output = nullptr;
        std::array<u8, kRunBytes> input{};
    };

    NandBus& Bus();
    void EndRun();
    bool BeginReadRun();
    bool BeginSingleSocketRun();
    u32 ReadFromRun();
    void WriteToRun(u32 word);

    u32 ReadRegister(u32 offset);
    void WriteRegister(u32 offset, u32 value);
    u32 ReadGangPort();
    void WriteGangPort(u16 word);
    void ReadCycle();
    u32 StuckBits(u32 offset);
    u32& Register(u32 index) { return m_registers.at(index); }
    void CountPoll(u32 offset);

    bool IsLegacyMode() const;
    bool AreStrobesHeld() const;
    NandBus::Cycle LatchedCycle() const;

    FpgaModel m_model;
    NandBus m_bus;
    Engine m_engine;
    std::array<u32, 32> m_registers{};
    u32 m_compare_value = 0;
    u32 m_compare_mask = 0;
    u32 m_read_dut = 0;
    u32 m_ale_bit = 0;
    u32 m_cle_bit = 0;
    Run m_run;

    u64 m_accesses = 0;
    u64 m_last_poll = 0;  // the access that it was counted as
    u32 m_last_poll_offset = 0;
};

inline u32 Fpga::Read(u32 offset) {
    ++m_accesses;
    return offset == m_run.port && m_run.done < m_run.read_size ? ReadFromRun() : ReadRegister(offset);
}

inline void Fpga::Write(u32 offset, u32 value) {
    ++m_accesses;
    if (offset == kCompareValue) {
        m_compare_value = value;
    } else if (offset == kGangPort && m_run.done < m_run.write_size) {
        WriteToRun(value);
    } else {
        WriteRegister(offset, value);
    }
}

inline u32 Fpga::ReadFromRun() {
    const u8* next = m_run.output + m_run.done;
    m_run.done += m_run.wide ? 2 : 1;
    const u32 word = m_run.wide ? next[0] << 8 | next[1] : NandDie::kUpperLines | next[0];
    if (m_run.port == kSingleSocketPort) return word;
    return ((word ^ m_compare_value) & ~m_compare_mask) != 0 ? m_bus.ActiveDuts() : 0;
}

inline void Fpga::WriteToRun(u32 word) {
    if (m_run.wide) m_run.input[m_run.done++] = static_cast<u8>(word >> 8);
    m_run.input[m_run.done++] = static_cast<u8>(word);
}

}  // namespace nandgang::sim
