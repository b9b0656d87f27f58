// One die of a simulated NAND device: the command state machine behind one chip enable. It takes what a real die
// takes, and enters anything else in its chip's record of misuse.
#pragma once

#include <vector>

#include "platform/ProgAPI.h"
#include "platform/bytes.h"

namespace nandgang::sim {

class NandChip;
struct PageAddress;

struct DieSpec {
    u16 device_id = 0;
    PIN_NAME_E chip_enable = PIN_CE;
    u32 first_block = 0;
    u32 last_block = 0;
};

class NandDie {
public:
    enum Command : u8 {
        kRead = 0x00,
        kProgramConfirm = 0x10,
        kReadConfirm = 0x30,
        kReadSpare = 0x50,
        kErase = 0x60,
        kStatus = 0x70,
        kProgram = 0x80,
        kReadId = 0x90,
        kEraseConfirm = 0xD0,
        kReset = 0xFF,
    };

    static constexpr u16 kUpperLines = 0xFF00;

    NandDie(NandChip& chip, const DieSpec& model);

    NandChip& Chip() const { return *m_chip; }
    PIN_NAME_E ChipEnable() const { return m_model.chip_enable; }
    u32 WordBytes() const { return m_word_bytes; }

    // Single bus cycles. An 8-bit die leaves the upper data lines pulled high.
    void WriteCommand(u8 command);
    void WriteAddress(u8 byte);
    void WriteData(u16 word);
    u16 ReadData();

    // Runs of data cycles. Output is what the coming read cycles would return of a page: empty when they
    // would return anything else.
    void WriteData(ConstBytes data);
    ConstBytes Output() const { return m_phase == Phase::PageOutput && !IsBusy() ? m_output : ConstBytes{}; }
    void SkipOutput(std::size_t bytes) { m_output = m_output.subspan(bytes); }

    bool IsInProgramSetup() const { return m_phase == Phase::ProgramSetup; }
    bool IsInStatusOutput() const { return m_phase == Phase::StatusOutput; }
    bool IsWriteDone() const { return !IsBusy() && !m_failed && !m_write_protected; }

    // Lets the running operation end. False when the die stays busy.
    bool WaitUntilReady();

    void SetWriteProtect(bool on) { m_write_protected = on; }
    void SetDeviceId(u16 id) { m_model.device_id = id; }
    void Hang() { m_hung = true; }

private:
    enum class Phase { Idle, ReadSetup, PageOutput, ProgramSetup, EraseSetup, IdSetup, IdOutput, StatusOutput };

    bool IsStuck() const { return m_stuck || m_hung; }
    bool IsBusy() const { return m_polls_left != 0 || IsStuck(); }
    bool IsProgrammingOtp() const { return m_in_otp && m_phase == Phase::Idle && IsBusy(); }
    bool RefuseWhileBusy(const char* what);
    bool FollowOtpEntry(u8 command);

    void Reset();
    void BeginSetup(Phase phase);
    void ConfirmRead();
    void StartRead();
    void StartProgram();
    void StartErase();
    u16 ReadStatus();

    u32 ColumnOffset() const;
    u32 ColumnCycles() const;
    u32 AddressCycles() const;
    bool Locate(Phase setup, const char* what, PageAddress& at);

    NandChip* m_chip;
    DieSpec m_model;
    u32 m_word_bytes;

    Phase m_phase = Phase::Idle;
    u32 m_address_count = 0;
    u32 m_column = 0;  // in bus words
    u32 m_row = 0;
    bool m_spare_pointer = false;

    std::vector<u8> m_register;  // the page register: what a read fills and a program empties
    ConstBytes m_output;         // the rest of the page register, for the coming read cycles
    u32 m_transferred = 0;       // bytes of page data taken, or ID words given

    u32 m_polls_left = 0;
    bool m_stuck = false;
    bool m_hung = false;
    bool m_failed = false;
    bool m_write_protected = false;

    std::size_t m_otp_progress = 0;
    bool m_in_otp = false;
};

}  // namespace nandgang::sim
