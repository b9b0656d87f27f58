// The wiring between the FPGA and the four sockets: which sockets are on, which die each chip enable selects,
// and the cycles that reach the selected dies.
#pragma once

#include <bitset>

#include "sim/NandChip.h"

namespace nandgang::sim {

class NandBus {
public:
    enum class Cycle { Command, Address, Data };

    // Null empties the socket.
    void Insert(u32 dut, NandChip* chip);
    NandChip* Chip(u32 dut) const { return m_chips.at(dut); }
    void SetEnabled(u32 dut, bool enabled);
    u8 ActiveDuts() const { return m_active; }

    void SetPinLevel(PIN_NAME_E pin, PIN_LEVEL_E level);
    PIN_LEVEL_E PinLevel(PIN_NAME_E pin) const { return m_low_pins.test(pin) ? PIN_LEVEL_LOW : PIN_LEVEL_HIGH; }
    // In legacy mode each socket has a PIN_CE of its own, low for the DUTs of the mask. None: they share the pin.
    void SetSocketChipEnables(std::optional<u8> low_duts);

    // Null for a socket that is empty, off or has no chip enable low.
    const PerDut<NandDie*>& SelectedDies() const { return m_selected; }

    void Write(Cycle cycle, const PerDut<u16>& words);
    // A socket where no die answers still shows the word that was driven last.
    PerDut<u16> Read();
    void Precharge(u16 word) { m_held = word; }
    bool IsInStatusOutput() const;
    bool IsInProgramSetup() const;

    void WriteData(ConstBytes data);
    // The next `limit` bytes of page data or fewer, if every active socket is about to return the same ones.
    ConstBytes CommonOutput(std::size_t limit) const;
    void SkipOutput(std::size_t bytes);
    // The width of the selected dies' words; 0 if none is selected or they differ.
    u32 WordBytes() const { return m_word_bytes; }

    void LetTimePass();
    void RecordMisuse(const char* what) const;

private:
    void Select();
    NandDie* SelectDie(u32 dut) const;

    PerDut<NandChip*> m_chips{};
    u8 m_enabled = kAllDuts;
    std::bitset<PIN_ADX31 + 1> m_low_pins;
    std::optional<u8> m_socket_chip_enables;
    u16 m_held = 0xFFFF;

    u8 m_active = 0;
    PerDut<NandDie*> m_selected{};
    u32 m_word_bytes = 0;
};

}  // namespace nandgang::sim
