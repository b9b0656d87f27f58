// The controller board: the memory controller, the timer, the processor's interrupt bit and the FPGA. While a
// Board exists, the module's register and processor accesses go to it; there is one at a time.
#pragma once

#include "sim/Fpga.h"

namespace nandgang::sim {

enum class BoardType { FpgaOnChipSelect3, FpgaOnChipSelect0, Unknown };

class Board {
public:
    explicit Board(FpgaModel fpga = {}, BoardType type = BoardType::FpgaOnChipSelect3);
    ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    Fpga& GetFpga() { return m_fpga; }

    // The memory controller's option register of a chip select; bits 4-7 are its wait states.
    u32& OptionRegister(u32 chip_select) { return m_memory_controller.at(2 * chip_select + 1); }

    bool InterruptsEnabled() const { return m_interrupts_enabled; }
    void SetInterruptsEnabled(bool enabled);
    u64 TimesMasked() const { return m_times_masked; }

    // An address where nothing lies throws std::out_of_range.
    u32 Read(std::uintptr_t address) {
        const std::uintptr_t offset = address - Fpga::kBase;
        return offset < Fpga::kWindowBytes ? m_fpga.Read(static_cast<u32>(offset)) : ReadProcessor(address);
    }

    void Write(std::uintptr_t address, u32 value) {
        const std::uintptr_t offset = address - Fpga::kBase;
        if (offset < Fpga::kWindowBytes) return m_fpga.Write(static_cast<u32>(offset), value);
        MemoryControllerRegister(address) = value;
    }

private:
    u32 ReadProcessor(std::uintptr_t address);
    u32& MemoryControllerRegister(std::uintptr_t address);

    Fpga m_fpga;
    std::array<u32, 16> m_memory_controller{};  // BR0, OR0, BR1, OR1, ...
    u16 m_timer = 0xFFFF;
    bool m_interrupts_enabled = true;
    u64 m_times_masked = 0;
};

}  // namespace nandgang::sim
