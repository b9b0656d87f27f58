/*
 * Simulates the FPGA's transfer engine, which programs pages or compares them with block RAM on
 * several DUTs at once. The caller fills the RAM and the registers, then writes a command; Control
 * only records the transfer, and the next read of the control register carries it out through Poll
 * and Run. Results are left in the registers: timeouts in the control register, miscompares and
 * bit error counts in their own. The faults change this path, for example by keeping the engine
 * busy for good.
 */
#include "sim/Engine.h"

#include <bit>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/fpga.h"

namespace nandgang::sim {
namespace {

constexpr u32 kWordBytes = 4;
constexpr u32 kRamBytes = fpga::SM_BRAM2 - fpga::SM_BRAM + fpga::kBramWords * kWordBytes;

// Counts up to kBitErrorMax and stops there; the final min is needed because the last byte can
// overshoot. Bytes missing from the page count as erased ones, and bytes beyond the expected data
// are ignored.
u32 DifferingBits(ConstBytes expected, ConstBytes found) {
    if (found.size() >= expected.size() && std::memcmp(expected.data(), found.data(), expected.size()) == 0) return 0;
    u32 bits = 0;
    for (std::size_t i = 0; i < expected.size() && bits < fpga::kBitErrorMax; ++i) {
        bits += std::popcount<u8>(expected[i] ^ (i < found.size() ? found[i] : kErasedByte));
    }
    return std::min(bits, fpga::kBitErrorMax);
}

}  // namespace

Engine::Engine(NandBus& bus, u8 revision) : m_bus(bus), m_revision(revision), m_ram(kRamBytes) {}

u32 Engine::Read(u32 offset) {
    if (offset >= fpga::SM_BRAM) return LoadBe32(Ram(offset, kWordBytes));
    if (offset == fpga::SM_CTRL_REG) return Poll();
    // A compare's result is handed over once, so that a failure is not found again before the next transfer.
    return offset == fpga::SM_COMP_Q_REG ? std::exchange(Register(offset), 0) : Register(offset);
}

void Engine::Write(u32 offset, u32 value) {
    if (offset >= fpga::SM_BRAM) {
        StoreBe32(Ram(offset, kWordBytes), 0, value);
    } else if (offset == fpga::SM_CTRL_REG) {
        Control(value);
    } else {
        Register(offset) = value;
        // Any register write that leaves the switch mask at zero drops a waiting transfer, as the
        // engine no longer has the pins.
        if (!DrivesPins()) m_pending.reset();
    }
}

void Engine::WriteRam(u32 offset, ConstBytes bytes) {
    if (!bytes.empty()) std::memcpy(Ram(offset, bytes.size()).data(), bytes.data(), bytes.size());
    StickDeadBit();
}

bool Engine::RamHolds(u32 offset, ConstBytes bytes) {
    return std::memcmp(Ram(offset, bytes.size()).data(), bytes.data(), bytes.size()) == 0;
}

bool Engine::DrivesPins() const {
    return m_registers[(fpga::SM_SWITCH_MASK1_REG - fpga::SM_CTRL_REG) / kWordBytes] != 0;
}

u32& Engine::Register(u32 offset) {
    return m_registers.at((offset - fpga::SM_CTRL_REG) / kWordBytes);
}

Bytes Engine::Ram(u32 offset, std::size_t bytes) {
    // Before the second block RAM came in, the space ends where that RAM would start.
    const u32 end = m_revision >= fpga::kRevisionSecondBram ? fpga::SM_BRAM + kRamBytes : fpga::SM_BRAM2;
    if (offset < fpga::SM_BRAM || offset + bytes > end) throw std::out_of_range("an access outside the block RAM");
    return {m_ram.data() + (offset - fpga::SM_BRAM), bytes};
}

void Engine::StickDeadBit() {
    // An empty optional compares less than any value, so without this fault nothing happens. Words
    // are big-endian, so the last byte holds bit 0, which then reads as 1 after every WriteRam.
    if (m_faults.dead_register >= fpga::SM_BRAM) Ram(*m_faults.dead_register, kWordBytes).back() |= 1;
}

void Engine::Control(u32 command) {
    if (command == 0) return;
    if (command == fpga::kCtrlReset && m_faults.ignores_reset) return;
    if (command != fpga::kCtrlReset) {
        // This is recorded but not refused: the new transfer replaces the waiting one below.
        if (m_pending) m_bus.RecordMisuse("an engine transfer started while another runs");
        if (!DrivesPins()) return m_bus.RecordMisuse("an engine transfer while the processor drives the pins");
    }
    m_pending.reset();
    Register(fpga::SM_CTRL_REG) = 0;
    Register(fpga::SM_COMP_Q_REG) = 0;
    Register(fpga::SM_BITERROR_REG) = 0;
    if (command == fpga::kCtrlReset) return;

    const u32 start = Register(fpga::SM_START_ADDR_REG);
    // The start word, dies and DUTs are fixed now, whereas Run reads the count register and the
    // RAM only at the poll.
    m_pending = {.program = command == fpga::kCtrlProgram,
                 .second = (start & fpga::kStartSecondSet) != 0,
                 .words = start & fpga::kStartLengthMask,
                 .dies = m_bus.SelectedDies(),
                 .duts = m_bus.ActiveDuts()};
    Register(fpga::SM_CTRL_REG) = fpga::kStatusBusy;
}

u32 Engine::Poll() {
    if (m_pending && !m_faults.hangs) {
        // Cleared before Run, which ORs its timeout bits into this register; otherwise the busy
        // status would remain among them.
        Register(fpga::SM_CTRL_REG) = 0;
        Run(*m_pending);
        m_pending.reset();
    }
    return Register(fpga::SM_CTRL_REG);
}

// The engine waits for a good status, so a DUT whose program failed shows as one that timed out.
void Engine::Run(const Transfer& transfer) {
    const u32 count = Register(fpga::SM_COUNT_REG);
    const u32 second_buffer =
        m_revision >= fpga::kRevisionSecondBram ? fpga::SM_BRAM2 : fpga::SM_BRAM + fpga::kBramSecondHalf;
    // The length counts bus words: 264 of them are 528 bytes at 16 bits and 264 at 8.
    const u32 bytes = transfer.words * ((count & fpga::kCountWidthMask) == fpga::kCountWidth16 ? 2 : 1);
    const ConstBytes data = Ram(transfer.second ? second_buffer : fpga::SM_BRAM, bytes);
    const bool verify = (count & fpga::kCountInterleavedVerify) != 0;

    for (u32 dut = 0; dut < kDutCount; ++dut) {
        if (!HasDut(transfer.duts, dut)) continue;
        NandDie* die = transfer.dies[dut];
        // Stays false for a DUT without a die, which therefore reports a timeout.
        bool done = false;
        if (die != nullptr && transfer.program) {
            // With verify on, a single wrong bit makes the program fail. A die that stays busy
            // fails too, since an empty optional never equals 0.
            done = ProgramPage(*die, dut, transfer.second, data) &&
                   (!verify || CountBitErrors(*die, dut, transfer.second, data) == 0U);
        } else if (die != nullptr) {
            const std::optional<u32> errors = CountBitErrors(*die, dut, transfer.second, data);
            done = errors.has_value();
            // An empty result is not greater than 0, so a busy die shows as a timeout and not as a
            // miscompare.
            if (errors > 0U) Register(fpga::SM_COMP_Q_REG) |= DutBit(dut);
            Register(fpga::SM_BITERROR_REG) |= errors.value_or(0) << fpga::kBitErrorBits * dut;
        }
        if (!done) Register(fpga::SM_CTRL_REG) |= DutBit(dut) << fpga::kStatusTimeoutShift;
    }
}

void Engine::SendAddress(NandDie& die, u32 dut, bool second) {
    const u32 cycles = Register(fpga::SM_COUNT_REG) & fpga::kCountAddressBytes;
    // One RAM word per address cycle, one byte per DUT: for cycle 1 and DUT 2 the index is 2 * 4 -
    // 1 - 2 = 5.
    const ConstBytes words = Ram(fpga::SM_ADDR_BLOCK + (second ? fpga::kAddrSecondSet : 0), fpga::kAddrSecondSet);
    // DUT 0 has the low byte of each word.
    for (u32 cycle = 0; cycle < cycles; ++cycle) die.WriteAddress(words[(cycle + 1) * kWordBytes - 1 - dut]);
}

bool Engine::ProgramPage(NandDie& die, u32 dut, bool second, ConstBytes data) {
    if (!die.WaitUntilReady()) return false;
    die.WriteCommand(NandDie::kProgram);
    SendAddress(die, dut, second);
    die.WriteData(data);
    die.WriteCommand(NandDie::kProgramConfirm);
    return die.WaitUntilReady() && die.IsWriteDone();
}

// None when the die stays busy.
std::optional<u32> Engine::CountBitErrors(NandDie& die, u32 dut, bool second, ConstBytes data) {
    if (!die.WaitUntilReady()) return std::nullopt;
    die.WriteCommand(NandDie::kRead);
    SendAddress(die, dut, second);
    if ((Register(fpga::SM_COUNT_REG) & fpga::kCountTwoCycleRead) != 0) die.WriteCommand(NandDie::kReadConfirm);
    if (!die.WaitUntilReady()) return std::nullopt;
    const ConstBytes page = die.Output();
    die.SkipOutput(std::min(page.size(), data.size()));
    // An empty page must count as the maximum; DifferingBits would take it for erased bytes and
    // pass it against erased data.
    return page.empty() ? fpga::kBitErrorMax : DifferingBits(data, page);
}

}  // namespace nandgang::sim
