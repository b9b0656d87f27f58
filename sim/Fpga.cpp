/*
 * Turns accesses by window offset into NAND bus cycles, register values or engine calls. Read and
 * Write serve an open run in m_run themselves and pass the rest, bar the compare value, to
 * ReadRegister and WriteRegister, which end the run first. While a run is open the dies lag behind
 * the accesses already answered, so code that touches them or changes what a cycle means must go
 * through Bus() or call EndRun() beforehand. Single read cycles leave their words in the read-back
 * registers, where the port reads then find them.
 */
#include "sim/Fpga.h"

#include <utility>

#include "platform/fpga.h"

namespace nandgang::sim {
namespace {

constexpr u32 kRegisterBytes = 4;

constexpr u32 OffsetOfRegister(u32 index) {
    return index * kRegisterBytes;
}

}  // namespace

Fpga::Fpga(FpgaModel model) : m_model(model), m_engine(m_bus, model.revision) {
    // The chip enables are active low, so with these bits set legacy mode starts with no die
    // selected.
    Register(fpga::NAND_CTRL_REG) = fpga::kLegacyChipEnables;
}

volatile u32* Fpga::RegisterAddress(u32 index) {
    return hw::RegisterAt<u32>(kBase + OffsetOfRegister(index));
}

volatile u16* Fpga::PortA() {
    return hw::RegisterAt<u16>(kBase + kPortA);
}

volatile u16* Fpga::GangPort() {
    return hw::RegisterAt<u16>(kBase + kGangPort);
}

volatile u16* Fpga::SingleSocketPort() {
    return hw::RegisterAt<u16>(kBase + kSingleSocketPort);
}

volatile u16* Fpga::CompareValue() {
    return hw::RegisterAt<u16>(kBase + kCompareValue);
}

volatile u16* Fpga::CompareMask() {
    return hw::RegisterAt<u16>(kBase + kCompareMask);
}

void Fpga::SetSingleSocketMode(bool on) {
    u32& mode = Register(fpga::MODE_REG);
    mode = on ? mode | fpga::kModeSingleSocket : mode & ~u32{fpga::kModeSingleSocket};
}

void Fpga::AssignLatchPins(PIN_NAME_E ale, PIN_NAME_E cle) {
    // A pin outside the ADX range gives 0, and its latch then never counts as high; the pin three
    // after PIN_ADX0 gives 1 << 3 = 8.
    const auto bit_of = [](PIN_NAME_E pin) { return pin >= PIN_ADX0 && pin <= PIN_ADX31 ? 1U << (pin - PIN_ADX0) : 0; };
    // Otherwise an open write run would go on taking words as data under the new pins.
    EndRun();
    m_ale_bit = bit_of(ale);
    m_cle_bit = bit_of(cle);
}

void Fpga::WriteRam(u32 offset, ConstBytes bytes) {
    m_accesses += bytes.size() / kRegisterBytes;
    m_engine.WriteRam(offset, bytes);
}

bool Fpga::RamHolds(u32 offset, ConstBytes bytes) {
    m_accesses += bytes.size() / kRegisterBytes;
    return m_engine.RamHolds(offset, bytes);
}

NandBus& Fpga::Bus() {
    EndRun();
    return m_bus;
}

void Fpga::EndRun() {
    if (m_run.read_size == 0 && m_run.write_size == 0) return;
    const std::size_t done = std::exchange(m_run.done, 0);
    m_run.read_size = 0;
    if (std::exchange(m_run.write_size, 0) != 0) {
        m_bus.WriteData(ConstBytes(m_run.input).first(done));
    } else {
        // The last cycle is run in full, because it leaves its words in the read-back registers.
        m_bus.SkipOutput(done - m_bus.WordBytes());
        ReadCycle();
    }
}

// ReadFromRun answers for all active DUTs or for none, so the run needs output that holds for
// every one of them. Without such bytes read_size is 0 and the gang port falls back to single
// cycles.
bool Fpga::BeginReadRun() {
    const ConstBytes output = m_bus.CommonOutput(kRunBytes);
    m_run.port = kGangPort;
    m_run.wide = m_bus.WordBytes() == 2;
    m_run.output = output.data();
    m_run.read_size = output.size();
    return !output.empty();
}

// Every die on the bus takes the read cycles, so each must have as much of a page to give as the run is long.
bool Fpga::BeginSingleSocketRun() {
    const PerDut<NandDie*>& dies = m_bus.SelectedDies();
    if (m_engine.DrivesPins() || dies[m_read_dut] == nullptr) return false;
    ConstBytes output = dies[m_read_dut]->Output().first(std::min(kRunBytes, dies[m_read_dut]->Output().size()));
    for (const NandDie* die : dies) {
        if (die != nullptr) output = output.first(std::min(output.size(), die->Output().size()));
    }
    if (m_bus.WordBytes() == 0 || output.size() < m_bus.WordBytes()) return false;
    m_run.port = kSingleSocketPort;
    m_run.wide = m_bus.WordBytes() == 2;
    m_run.output = output.data();
    // Only whole words: 255 bytes on a 16-bit bus give a run of 254, so ReadFromRun never takes a
    // low byte past the end.
    m_run.read_size = output.size() - output.size() % m_bus.WordBytes();
    return true;
}

u32 Fpga::ReadRegister(u32 offset) {
    EndRun();
    switch (offset) {
        case kGangPort: return ReadGangPort();
        case kSingleSocketPort:
            if (BeginSingleSocketRun()) return ReadFromRun();
            ReadCycle();
            return Register(fpga::DUT_READBACK_REG + m_read_dut);
        case kCompareValue: return m_compare_value | StuckBits(offset);
        case kCompareMask: return m_compare_mask;
        case kPortA: return 0;
        // SM_CTRL_REG is an offset already, while the names passed to OffsetOfRegister are
        // indexes.
        case fpga::SM_CTRL_REG: CountPoll(offset); return m_engine.Read(offset);
        case OffsetOfRegister(fpga::DUT_SEL_REG):
            return ActiveDuts() << fpga::kActiveDutsShift | m_read_dut << fpga::kReadDutShift;
        case OffsetOfRegister(fpga::FPGA_VERSION_REG):
            return u32{m_model.revision} << fpga::kRevisionShift | m_model.version;
        default:
            return (offset < fpga::SM_CTRL_REG ? Register(offset / kRegisterBytes) : m_engine.Read(offset)) |
                   StuckBits(offset);
    }
}

// The compare value does not come here, because Write sets it without ending the run: ReadFromRun
// compares each word with the value in force at that moment.
void Fpga::WriteRegister(u32 offset, u32 value) {
    EndRun();
    if (offset < fpga::SM_CTRL_REG) {
        const u32 index = offset / kRegisterBytes;
        Register(index) = value;
        if (index != fpga::NAND_CTRL_REG && index != fpga::NAND_MODE_REG) return;
        const auto low_duts = static_cast<u8>(~Register(fpga::NAND_CTRL_REG) & fpga::kLegacyChipEnables);
        m_bus.SetSocketChipEnables(IsLegacyMode() ? std::optional(low_duts) : std::nullopt);
    } else if (offset == kGangPort) {
        WriteGangPort(static_cast<u16>(value));
    } else if (offset == kCompareMask) {
        m_compare_mask = value;
    } else if (offset != kPortA) {
        m_engine.Write(offset, value);
    }
}

u32 Fpga::ReadGangPort() {
    if (AreStrobesHeld()) return 0;
    const bool per_dut = (Register(fpga::NAND_MODE_REG) & fpga::kNandModePerDutCompare) != 0;
    if (m_bus.IsInStatusOutput()) {
        CountPoll(kGangPort);
    } else if (!per_dut && !m_engine.DrivesPins() && BeginReadRun()) {
        return ReadFromRun();
    }

    ReadCycle();
    u32 mismatches = 0;
    for (u32 dut = 0; dut < kDutCount; ++dut) {
        const u32 expected = per_dut ? Register(fpga::DUT_DATA_REG + dut) : m_compare_value;
        // Bits set in the mask are ignored: 0xFFE0 read against 0x00E0 matches under a mask of
        // 0xFF00.
        if (((Register(fpga::DUT_READBACK_REG + dut) ^ expected) & ~m_compare_mask) != 0) mismatches |= DutBit(dut);
    }
    return mismatches & ActiveDuts();
}

void Fpga::WriteGangPort(u16 word) {
    const NandBus::Cycle cycle = LatchedCycle();
    if (AreStrobesHeld()) return m_bus.Precharge(word);
    if (m_engine.DrivesPins()) {
        if (cycle != NandBus::Cycle::Data) m_bus.RecordMisuse("a command or address while the engine drives the pins");
        return;
    }

    PerDut<u16> words{word, word, word, word};
    if (Register(fpga::DUT_MASK_REG) == fpga::kPerDutData) {
        for (u32 dut = 0; dut < kDutCount; ++dut) words[dut] = static_cast<u16>(Register(fpga::DUT_DATA_REG + dut));
    } else if (cycle == NandBus::Cycle::Data && m_bus.WordBytes() != 0 && m_bus.IsInProgramSetup()) {
        m_run.wide = m_bus.WordBytes() == 2;
        // The run holds 256 bytes, or 128 words on a 16-bit bus. The next write finds it full, so
        // WriteRegister flushes it and this method opens another if the bus is still in program
        // setup.
        m_run.write_size = kRunBytes;
        return WriteToRun(word);
    }
    m_bus.Write(cycle, words);
}

void Fpga::ReadCycle() {
    if (m_engine.DrivesPins()) return m_bus.RecordMisuse("a read while the engine drives the pins");
    const PerDut<u16> words = m_bus.Read();
    for (u32 dut = 0; dut < kDutCount; ++dut) Register(fpga::DUT_READBACK_REG + dut) = words[dut];
}

u32 Fpga::StuckBits(u32 offset) {
    return Faults().dead_register == offset ? 1 : 0;
}

// A poll right after one of the same offset is taken off the count again. If the first was access
// 10, the next raises the count to 11 and this puts it back to 10; with another access between
// them it comes in as 12 and is kept.
void Fpga::CountPoll(u32 offset) {
    if (offset == m_last_poll_offset && m_accesses == m_last_poll + 1) --m_accesses;
    m_last_poll = m_accesses;
    m_last_poll_offset = offset;
}

bool Fpga::IsLegacyMode() const {
    return (m_registers[fpga::NAND_MODE_REG] & fpga::kNandModeLegacy) != 0;
}

// A port access then only moves the data pins.
bool Fpga::AreStrobesHeld() const {
    return IsLegacyMode() && (m_registers[fpga::PIN_CFG_REG] & fpga::kLegacyDataPins) != 0;
}

NandBus::Cycle Fpga::LatchedCycle() const {
    const u32 control = m_registers[fpga::NAND_CTRL_REG];
    const bool cle = (control & (IsLegacyMode() ? fpga::kLegacyCle : m_cle_bit)) != 0;
    const bool ale = (control & (IsLegacyMode() ? fpga::kLegacyAle : m_ale_bit)) != 0;
    // With both high, the cycle still goes on as a command.
    if (cle && ale) m_bus.RecordMisuse("CLE and ALE high at once");
    if (cle) return NandBus::Cycle::Command;
    return ale ? NandBus::Cycle::Address : NandBus::Cycle::Data;
}

}  // namespace nandgang::sim
