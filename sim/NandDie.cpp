/*
 * Turns the bus cycles of one die into operations on its chip's array. A command picks a phase,
 * address cycles fill in column and row, and the confirming command goes through Locate before
 * StartRead, StartProgram or StartErase runs the whole operation at once. Page data passes through
 * the page register in both directions. No time passes while the die is busy: m_polls_left counts
 * the status reads that will still find it so. Misuse goes into the chip's record, not into an
 * exception.
 */
#include "sim/NandDie.h"

#include <algorithm>
#include <cstring>

#include "sim/NandChip.h"

namespace nandgang::sim {
namespace {

constexpr u16 kNothingDriven = 0xFFFF;
constexpr u8 kStatusFailed = 0x01;
constexpr u8 kStatusWritable = 0x80;

}  // namespace

NandDie::NandDie(NandChip& chip, const DieSpec& model)
    : m_chip(&chip),
      m_model(model),
      m_word_bytes(chip.Model().geometry.WordBytes()),
      m_register(chip.Model().geometry.PageBytes(), kErasedByte) {}

// Reset and status come before the busy check, as a die takes both while it is busy. Status
// changes only the phase, so a later 00h can go on with the rest of the page in m_output.
void NandDie::WriteCommand(u8 command) {
    if (command == kReset) return Reset();
    if (command == kStatus) {
        m_phase = Phase::StatusOutput;
        return;
    }
    // The busy check runs first, so a refused command does not move the OTP entry on.
    if (RefuseWhileBusy("a command") || FollowOtpEntry(command)) return;

    switch (command) {
        case kReadSpare:
            if (m_chip->Model().two_cycle_read) return m_chip->RecordMisuse("command 50h to a large-page device");
            [[fallthrough]];
        case kRead:
            // With no address after it, this only returns from the status to the page that was read last.
            m_spare_pointer = command == kReadSpare;
            m_phase = Phase::PageOutput;
            return;
        // Bytes that the data never reaches are handed to the array as FFh, the erased value.
        case kProgram: std::ranges::fill(m_register, kErasedByte); return BeginSetup(Phase::ProgramSetup);
        case kErase: return BeginSetup(Phase::EraseSetup);
        case kReadId: return BeginSetup(Phase::IdSetup);
        case kReadConfirm: return ConfirmRead();
        case kProgramConfirm: return StartProgram();
        case kEraseConfirm: return StartErase();
        default: return m_chip->RecordMisuse("unknown command %02Xh", command);
    }
}

void NandDie::WriteAddress(u8 byte) {
    if (RefuseWhileBusy("an address")) return;
    if (m_phase == Phase::IdSetup) {
        m_phase = Phase::IdOutput;
        return;
    }
    // The first address cycle after a read command, not the command itself, drops the output left
    // from the previous page.
    if (m_phase == Phase::PageOutput) BeginSetup(Phase::ReadSetup);
    const bool in_setup = m_phase == Phase::ReadSetup || m_phase == Phase::ProgramSetup || m_phase == Phase::EraseSetup;
    if (!in_setup || m_address_count == AddressCycles()) {
        return m_chip->RecordMisuse("an address cycle that no command asks for");
    }

    // Both parts arrive low byte first. With two column cycles, 00h and 08h give column 0800h,
    // which is 2048 and on an 8-bit bus the first spare byte of a 2048-byte page; 41h, 00h, 00h
    // then give row 65.
    const u32 cycle = m_address_count++;
    if (cycle < ColumnCycles()) {
        m_column |= u32{byte} << 8 * cycle;
    } else {
        m_row |= u32{byte} << 8 * (cycle - ColumnCycles());
    }
    if (m_phase == Phase::ReadSetup && !m_chip->Model().two_cycle_read && m_address_count == AddressCycles())
        StartRead();
}

void NandDie::WriteData(u16 word) {
    std::array<u8, 2> bytes{};
    StoreBe16(bytes, 0, word);
    // The low byte is stored last, so of 1234h an 8-bit die takes 34h and a 16-bit one takes 12h,
    // then 34h.
    WriteData(ConstBytes(bytes).last(m_word_bytes));
}

void NandDie::WriteData(ConstBytes data) {
    if (m_phase != Phase::ProgramSetup) {
        // Some adapters need the bus parked at 0xFF before a socket is switched.
        const bool parks_bus = data.size() == m_word_bytes && data.back() == kErasedByte;
        if (!parks_bus && !RefuseWhileBusy("data")) m_chip->RecordMisuse("data with no program pending");
        return;
    }
    const std::size_t offset = ColumnOffset() + m_transferred;
    if (m_address_count != AddressCycles()) return m_chip->RecordMisuse("data before the address is complete");
    // A run that does not fit is dropped whole, and m_transferred stays. In a register of 2112
    // bytes, 64 bytes from column 2048 fit and 65 do not.
    if (offset + data.size() > m_register.size()) return m_chip->RecordMisuse("data past the page's end");
    std::memcpy(m_register.data() + offset, data.data(), data.size());
    m_transferred += static_cast<u32>(data.size());
}

u16 NandDie::ReadData() {
    const u16 undriven = m_word_bytes == 1 ? kUpperLines : 0;
    if (m_phase == Phase::StatusOutput) return undriven | ReadStatus();
    if (RefuseWhileBusy("a data read")) return kNothingDriven;
    if (m_phase == Phase::IdOutput) {
        return undriven | (m_transferred++ % 2 == 0 ? m_chip->Model().maker_id : m_model.device_id);
    }
    if (Output().empty()) return kNothingDriven;
    const u16 word = m_word_bytes == 1 ? m_output[0] : LoadBe16(m_output);
    SkipOutput(m_word_bytes);
    return undriven | word;
}

bool NandDie::WaitUntilReady() {
    // An OTP program outlasts the short delay that follows it, so only polling sees it through.
    if (!IsProgrammingOtp()) m_polls_left = 0;
    return !IsBusy();
}

// What a stuck die is sent after the algorithm gave up waiting follows from the fault, and is no misuse.
bool NandDie::RefuseWhileBusy(const char* what) {
    if (IsBusy() && !IsStuck()) m_chip->RecordMisuse("%s while busy", what);
    return IsBusy();
}

bool NandDie::FollowOtpEntry(u8 command) {
    const std::vector<u8>& entry = m_chip->Model().otp_entry;
    // An entry sequence may begin with 30h, which after an address is the read's own.
    if (entry.empty() || m_phase == Phase::ReadSetup || command != entry[m_otp_progress]) {
        m_otp_progress = 0;
        return false;
    }
    // Wraps to 0 on the last command of the sequence, which is what opens the OTP area: three
    // commands give 1, 2, 0. Only a reset closes it again.
    m_otp_progress = (m_otp_progress + 1) % entry.size();
    m_in_otp = m_in_otp || m_otp_progress == 0;
    return true;
}

// The OTP check must come first, since it reads the phase, the poll count and m_in_otp, which are
// all overwritten below. m_hung is left alone, so a hung die stays busy even after this.
void NandDie::Reset() {
    if (IsProgrammingOtp()) m_chip->RecordMisuse("a reset that cuts an OTP program short");
    BeginSetup(Phase::Idle);
    m_polls_left = m_chip->Model().busy_polls;
    m_stuck = false;
    m_failed = false;
    m_spare_pointer = false;
    m_in_otp = false;
    m_otp_progress = 0;
}

// WriteAddress ORs its bytes in, so column and row must start from zero. m_spare_pointer is kept,
// because a program may follow 50h.
void NandDie::BeginSetup(Phase phase) {
    m_phase = phase;
    m_address_count = 0;
    m_column = 0;
    m_row = 0;
    m_transferred = 0;
    m_output = {};
}

void NandDie::ConfirmRead() {
    const bool repeated = m_phase == Phase::PageOutput;
    if (!repeated) StartRead();
}

void NandDie::StartRead() {
    PageAddress at;
    if (!Locate(Phase::ReadSetup, "a read", at)) return;
    m_phase = Phase::PageOutput;
    const auto effect = m_in_otp ? std::nullopt : m_chip->Strike(Fault::On::Read, at);
    m_stuck = effect == Fault::Effect::StaysBusy;
    if (effect != Fault::Effect::DoesNothing) {
        const ConstBytes page = m_in_otp ? m_chip->OtpPage(at.block, at.page) : m_chip->Page(at.block, at.page);
        std::memcpy(m_register.data(), page.data(), page.size());
    }
    // The flips go into the register after the copy, so the array keeps its data.
    if (effect == Fault::Effect::Fails) m_chip->FlipABitOfEachByte(m_register);

    const std::size_t offset = ColumnOffset();
    if (offset >= m_register.size()) return m_chip->RecordMisuse("a read from column %u, beyond the page", m_column);
    m_output = ConstBytes(m_register).subspan(offset);
}

void NandDie::StartProgram() {
    PageAddress at;
    // Locate comes first, so a write-protected die still goes busy and still records a bad set-up,
    // but its array is not touched.
    if (!Locate(Phase::ProgramSetup, "a program", at) || m_write_protected) return;
    if (m_in_otp) return m_chip->ProgramOtp(at, m_register);
    const auto effect = m_chip->Program(at, m_register);
    m_failed = effect == Fault::Effect::Fails;
    m_stuck = effect == Fault::Effect::StaysBusy;
}

void NandDie::StartErase() {
    PageAddress at;
    if (!Locate(Phase::EraseSetup, "an erase", at) || m_write_protected) return;
    if (m_in_otp) return m_chip->RecordMisuse("an erase of the OTP area");
    const auto effect = m_chip->Erase(at.block);
    m_failed = effect == Fault::Effect::Fails;
    m_stuck = effect == Fault::Effect::StaysBusy;
}

u16 NandDie::ReadStatus() {
    u16 status = m_write_protected ? 0 : kStatusWritable;
    if (!IsBusy()) status |= m_chip->Model().ready_bit;
    if (!IsBusy() && m_failed) status |= kStatusFailed;
    // Counted down after the status is made up, so two busy polls mean two busy answers. With
    // ready bit 40h and no write protection, a failed program reads 80h, 80h, then C1h.
    if (m_polls_left != 0) --m_polls_left;
    return status;
}

// After 50h, programs count their column from the spare area just as reads do.
u32 NandDie::ColumnOffset() const {
    return (m_spare_pointer ? m_chip->Model().geometry.main_bytes : 0) + m_column * m_word_bytes;
}

u32 NandDie::ColumnCycles() const {
    // An erase takes a row alone, so its first address byte is already the row's lowest.
    return m_phase == Phase::EraseSetup ? 0 : m_chip->Model().column_cycles;
}

u32 NandDie::AddressCycles() const {
    return ColumnCycles() + m_chip->Model().row_cycles;
}

// Ends the set-up of an operation, finds its page and goes busy. False when it was not set up properly.
bool NandDie::Locate(Phase setup, const char* what, PageAddress& at) {
    const bool complete = m_phase == setup && m_address_count == AddressCycles();
    // Set even on failure, so a second confirm needs a new set-up. IsProgrammingOtp relies on this
    // phase too.
    m_phase = Phase::Idle;
    if (!complete) {
        m_chip->RecordMisuse("%s without its first command or its whole address", what);
        return false;
    }

    const ChipSpec& chip = m_chip->Model();
    // With 64 pages to a block, row 130 is block 2, page 2. An erase uses only the block.
    at = {m_row / chip.geometry.pages_per_block, m_row % chip.geometry.pages_per_block};
    // However the rows count, row 0 is the die's first page: every die reset ends by addressing it.
    if (chip.dies_count_from_zero || (m_row == 0 && setup == Phase::ReadSetup)) at.block += m_model.first_block;
    if (at.block < m_model.first_block || at.block > m_model.last_block) {
        m_chip->RecordMisuse("%s of block %u, beyond the array", what, at.block);
        return false;
    }
    m_polls_left = chip.busy_polls;
    return true;
}

}  // namespace nandgang::sim
