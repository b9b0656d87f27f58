/*
 * Turns pin levels and socket switches into a table of one selected die per socket. Whatever
 * changes the wiring ends in Select, which rebuilds that table, so the cycles themselves only look
 * it up. Write and Read move one word per socket; WriteData, CommonOutput and SkipOutput do the
 * same for runs of bytes.
 */
#include "sim/NandBus.h"

#include <cstring>

namespace nandgang::sim {

void NandBus::Insert(u32 dut, NandChip* chip) {
    m_chips.at(dut) = chip;
    Select();
}

void NandBus::SetEnabled(u32 dut, bool enabled) {
    m_enabled = static_cast<u8>(enabled ? m_enabled | DutBit(dut) : m_enabled & ~DutBit(dut));
    Select();
}

void NandBus::SetPinLevel(PIN_NAME_E pin, PIN_LEVEL_E level) {
    m_low_pins.set(pin, level == PIN_LEVEL_LOW);
    Select();
}

void NandBus::SetSocketChipEnables(std::optional<u8> low_duts) {
    // An unchanged mask skips Select, which would record a double selection again.
    if (low_duts == m_socket_chip_enables) return;
    m_socket_chip_enables = low_duts;
    Select();
}

void NandBus::Write(Cycle cycle, const PerDut<u16>& words) {
    // The held word is that of DUT 0, whichever sockets are active.
    m_held = words[0];
    for (u32 dut = 0; dut < kDutCount; ++dut) {
        NandDie* die = m_selected[dut];
        if (die == nullptr) continue;
        switch (cycle) {
            case Cycle::Command: die->WriteCommand(static_cast<u8>(words[dut])); break;
            case Cycle::Address: die->WriteAddress(static_cast<u8>(words[dut])); break;
            case Cycle::Data: die->WriteData(words[dut]); break;
        }
    }
}

PerDut<u16> NandBus::Read() {
    PerDut<u16> words{};
    for (u32 dut = 0; dut < kDutCount; ++dut) words[dut] = m_selected[dut] ? m_selected[dut]->ReadData() : m_held;
    return words;
}

bool NandBus::IsInStatusOutput() const {
    return std::ranges::any_of(m_selected, [](const NandDie* die) { return die && die->IsInStatusOutput(); });
}

bool NandBus::IsInProgramSetup() const {
    // With no die selected this is true, whereas IsInStatusOutput is then false.
    return std::ranges::all_of(m_selected, [](const NandDie* die) { return !die || die->IsInProgramSetup(); });
}

void NandBus::WriteData(ConstBytes data) {
    // The data must hold at least one word, since its last word is what stays on the bus.
    m_held = m_word_bytes == 1 ? data.back() : LoadBe16(data.last(2));
    for (NandDie* die : m_selected) {
        if (die) die->WriteData(data);
    }
}

// Nothing is consumed here; SkipOutput does that. An active socket without a selected die makes
// the result empty. Each output is compared only with the one before, over a limit that can only
// shrink: 40 bytes and then 30 that agree give 30.
ConstBytes NandBus::CommonOutput(std::size_t limit) const {
    ConstBytes common;
    if (m_word_bytes == 0) return common;
    for (u32 dut = 0; dut < kDutCount; ++dut) {
        if (!HasDut(m_active, dut)) continue;
        const ConstBytes output = m_selected[dut] ? m_selected[dut]->Output() : ConstBytes{};
        limit = std::min(limit, output.size());
        if (limit == 0 || (!common.empty() && std::memcmp(common.data(), output.data(), limit) != 0)) return {};
        common = output.first(limit);
    }
    return common;
}

void NandBus::SkipOutput(std::size_t bytes) {
    for (NandDie* die : m_selected) {
        if (die) die->SkipOutput(bytes);
    }
}

void NandBus::LetTimePass() {
    // This reaches every die of every inserted chip, also those switched off or not selected.
    for (NandChip* chip : m_chips) {
        if (chip == nullptr) continue;
        for (NandDie& die : chip->Dies()) die.WaitUntilReady();
    }
}

void NandBus::RecordMisuse(const char* what) const {
    for (const NandDie* die : m_selected) {
        if (die) die->Chip().RecordMisuse("%s", what);
    }
}

void NandBus::Select() {
    m_active = 0;
    u32 widths = 0;
    for (u32 dut = 0; dut < kDutCount; ++dut) {
        const bool active = m_chips[dut] != nullptr && HasDut(m_enabled, dut);
        if (active) m_active |= DutBit(dut);
        m_selected[dut] = active ? SelectDie(dut) : nullptr;
        if (m_selected[dut] == nullptr) continue;
        m_selected[dut]->SetWriteProtect(m_low_pins[PIN_WP]);
        widths |= m_selected[dut]->WordBytes();
    }
    // The widths are ORed: 1 and 1 stay 1, 2 and 2 stay 2, but 1 and 2 make 3, which becomes 0.
    m_word_bytes = widths <= 2 ? widths : 0;
}

NandDie* NandBus::SelectDie(u32 dut) const {
    NandDie* selected = nullptr;
    for (NandDie& die : m_chips[dut]->Dies()) {
        // The mask stands in for PIN_CE alone; dies on other chip enables follow the shared pins
        // even when it is set.
        const bool per_socket = die.ChipEnable() == PIN_CE && m_socket_chip_enables;
        const bool low = per_socket ? HasDut(*m_socket_chip_enables, dut) : m_low_pins.test(die.ChipEnable());
        if (!low) continue;
        if (selected) m_chips[dut]->RecordMisuse("two dies enabled at once");
        // When two dies are enabled, the misuse is recorded and the later one in the list is used.
        selected = &die;
    }
    return selected;
}

}  // namespace nandgang::sim
