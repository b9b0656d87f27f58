/*
 * Backs the module's hardware access functions with a simulated board. The constructor registers
 * the Board in a global pointer and the destructor clears it; the functions in hw reach it through
 * TheBoard, which throws when there is none. Register accesses pass through the Board's address
 * decoding, while block RAM transfers go straight to the Fpga.
 */
#include "sim/Board.h"

#include <stdexcept>

#include "platform/hardware.h"

namespace nandgang::sim {
namespace {

constexpr u32 kImmr = 0xFA202100;  // the internal memory map, with the part and mask numbers in the low half
constexpr std::uintptr_t kMemoryController = (kImmr & hw::kImmrBaseMask) + hw::kBr0Offset;
constexpr u32 kValidSixteenBitPort = 0x0801;
constexpr u32 kFpgaOptions = 0xFFF00140;  // 1 MB, four wait states

Board* g_board = nullptr;

Board& TheBoard() {
    if (g_board == nullptr) throw std::logic_error("a hardware access with no board");
    return *g_board;
}

}  // namespace

Board::Board(FpgaModel fpga, BoardType type) : m_fpga(fpga) {
    // Throws before the pointer is touched; as a constructor that throws runs no destructor, the
    // first board stays registered.
    if (g_board != nullptr) throw std::logic_error("a second board");
    if (type != BoardType::Unknown) {
        // Chip select 3 fills entries 6 and 7. For an unknown type all entries stay zero.
        const std::size_t chip_select = type == BoardType::FpgaOnChipSelect3 ? 3 : 0;
        m_memory_controller.at(2 * chip_select) = hw::kFpgaBusAddress | kValidSixteenBitPort;
        m_memory_controller.at(2 * chip_select + 1) = kFpgaOptions;
    }
    g_board = this;
}

Board::~Board() {
    g_board = nullptr;
}

void Board::SetInterruptsEnabled(bool enabled) {
    if (m_interrupts_enabled && !enabled) ++m_times_masked;
    m_interrupts_enabled = enabled;
}

u32 Board::ReadProcessor(std::uintptr_t address) {
    // Time passes only by being read: the 16-bit timer gives 65535 first, then 0, then 1.
    return address == hw::kTimerCounterAddress ? m_timer++ : MemoryControllerRegister(address);
}

u32& Board::MemoryControllerRegister(std::uintptr_t address) {
    // An address below the controller wraps round to a huge index, so at() throws for it too.
    return m_memory_controller.at((address - kMemoryController) / sizeof(u32));
}

}  // namespace nandgang::sim

namespace nandgang::hw {

u16 Read16(const volatile u16* reg) {
    return static_cast<u16>(sim::TheBoard().Read(AddressOf(reg)));
}

void Write16(volatile u16* reg, u16 value) {
    sim::TheBoard().Write(AddressOf(reg), value);
}

u32 Read32(const volatile u32* reg) {
    return sim::TheBoard().Read(AddressOf(reg));
}

void Write32(volatile u32* reg, u32 value) {
    sim::TheBoard().Write(AddressOf(reg), value);
}

void WriteRam(volatile u32* ram, ConstBytes words) {
    sim::TheBoard().GetFpga().WriteRam(sim::Fpga::OffsetOf(ram), words);
}

bool RamHolds(const volatile u32* ram, ConstBytes words) {
    return sim::TheBoard().GetFpga().RamHolds(sim::Fpga::OffsetOf(ram), words);
}

u32 ReadImmr() {
    return sim::kImmr;
}

u32 ReadMsr() {
    return sim::TheBoard().InterruptsEnabled() ? kMsrExternalInterrupts : 0;
}

void WriteMsr(u32 value) {
    sim::TheBoard().SetInterruptsEnabled((value & kMsrExternalInterrupts) != 0);
}

// Too short for any chip to get ready in.
void CountingDelay(u32 /*turns*/) {}

}  // namespace nandgang::hw
