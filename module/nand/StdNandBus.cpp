// The steps from which every operation is made: commands, addresses, waits, resets and failure reports, each on
// all active sockets at once.
#include "nand/StdNandLoops.h"

namespace nandgang {

void StdNand::SetChipEnable(PIN_LEVEL_E level) {
    m_pNandApi->PinSet(m_pinCE, level);
}

void StdNand::PulseChipEnable() {
    SetChipEnable(PIN_LEVEL_HIGH);
    SetChipEnable(PIN_LEVEL_LOW);
}

// Of a full address; 0 for an unknown style.
u32 StdNand::AddressCycleCount() const {
    static constexpr std::array<u8, 8> kCyclesByStyle{3, 4, 4, 5, 4, 5, 5, 5};
    return m_AleStyle < kCyclesByStyle.size() ? kCyclesByStyle[m_AleStyle] : 0;
}

u32 StdNand::ColumnCycleCount() const {
    return m_AleStyle <= 1 ? 1 : 2;
}

// The column and then each DUT's own row, both lowest byte first.
void StdNand::SendAddressedCommand(u8 command, const PhysBlocks& die_blk, u32 page, u32 column, AddressForm form) {
    const u32 cycles = AddressCycleCount();
    if (cycles == 0) return;

    m_pNandApi->WriteCommand(command);
    if (HasFlagA(flags_a::kToggleCeBeforeAddress)) PulseChipEnable();

    const u32 column_cycles = ColumnCycleCount();
    for (u32 cycle = form == AddressForm::RowOnly ? column_cycles : 0; cycle < cycles; ++cycle) {
        PerDut<u16> bytes;
        for (u32 dut : kDuts) {
            const u32 row = die_blk[dut] * m_PagesPerBlock + (page & 0xFFFF);
            bytes[dut] =
                static_cast<u8>(cycle < column_cycles ? column >> 8 * cycle : row >> 8 * (cycle - column_cycles));
        }
        const hw::InterruptGuard interrupts(HasFlagA(flags_a::kMaskedAddressCycles));
        m_pNandApi->AddrWriteSet(bytes);
    }
}

// Waits for the devices, then sends a command with the address of a page. With `wait`, it waits again and repeats
// the command, which takes the devices from the status back to the data.
StdNand::Flow StdNand::BlkAddSet(u8 command, bool wait, u32 blk, const PhysBlocks& die_blk, u32 page, u32 timeout,
                                 AddressForm form) {
    const u32 address = DeviceAddrCompute(blk, page);
    if (BusyWait(timeout, READ, address) == Flow::Stop) return Flow::Stop;

    const bool reads = command == nand::kRead || command == nand::kReadConfirm;
    const bool reset_first = (m_bResetBeforeProgram && command == nand::kProgram) || (m_bResetBeforeRead && reads);
    if (reset_first && SendReset() == Flow::Stop) return Flow::Stop;

    SendAddressedCommand(command, die_blk, page, 0, form);
    if (!wait) return Flow::GoOn;

    if (BusyWait(timeout, READ, address) == Flow::Stop) return Flow::Stop;
    m_pNandApi->WriteCommand(command);
    return Flow::GoOn;
}

void StdNand::SetCompare(u16 value, u16 ignored_bits) {
    hw::Write16(m_pCompareValue, value);
    hw::Write16(m_pCompareMask, ignored_bits);
}

void StdNand::CompareWholeWords() {
    hw::Write16(m_pCompareMask, m_DataCompareMask);
}

u16 StdNand::CompareValue() {
    return hw::Read16(m_pCompareValue);
}

// Ready, not write-protected and not failed.
void StdNand::ExpectGoodStatus() {
    const u16 expected = m_ReadyBit | nand::kStatusNotProtected;
    SetCompare(expected, static_cast<u16>(~(expected | nand::kStatusFailed)));
}

// The DUTs whose status still differs from the compare value after `timeout` polls.
u8 StdNand::PollStatus(u32 timeout) {
    m_pNandApi->WriteCommand(nand::kReadStatus);
    u16 differing = 0;
    for (u32 poll = 0; poll < timeout; ++poll) {
        differing = m_pNandApi->ReadGang();
        if (differing == 0) break;
        if (HasFlagC(flags_c::kRepeatCommandAtPoll)) m_pNandApi->WriteCommand(nand::kReadStatus);
        hw::CountingDelay(kCommandDelay);
    }
    return static_cast<u8>(differing);
}

StdNand::Flow StdNand::BusyWait(u32 timeout, DEV_OP_E op, u32 address, Timeouts timeouts) {
    SetCompare(m_ReadyBit, static_cast<u16>(~m_ReadyBit));
    const u8 busy = PollStatus(timeout);
    return timeouts == Timeouts::Report ? ReportFailure(op, busy, address, 0) : Flow::GoOn;
}

// Reports nothing for an empty mask.
StdNand::Flow StdNand::ReportFailure(DEV_OP_E op, u32 dut_mask, u32 address, u16 expected) {
    if (dut_mask == 0) return Flow::GoOn;
    return MisCompare(op, static_cast<u8>(dut_mask), address, expected) != 0 ? Flow::GoOn : Flow::Stop;
}

u8 StdNand::MisCompare(DEV_OP_E op, u8 dut_mask, u32 address, u16 expected) {
    u8 answer = 0;
    if (dut_mask != 0) {
        m_DutsDisabledMask &= ~u32{dut_mask};
        answer = Host().MisCompare(op, dut_mask, address, expected);
    }
    // The host cannot know that the sockets which are sitting out will come back.
    return m_DutsDisabledMask != 0 ? 1 : answer;
}

StdNand::Flow StdNand::SendReset() {
    PulseChipEnable();
    m_pNandApi->WriteCommand(nand::kReset);
    return BusyWait(m_ResetTimeout, READ, 0);
}

StdNand::Flow StdNand::ResetDie() {
    if (SendReset() == Flow::Stop) return Flow::Stop;
    const Flow flow = BlkAddSet(nand::kRead, true, 0, {}, 0, m_read_timeout);
    SetChipEnable(PIN_LEVEL_HIGH);
    return flow;
}

StdNand::Flow StdNand::ResetDevice() {
    Flow flow = Flow::GoOn;
    for (u32 die = 0; die < DieCount() && flow == Flow::GoOn; ++die) {
        SwitchToDie(die, nullptr);
        flow = ResetDie();
    }
    SwitchToDie(0, nullptr);
    SetChipEnable(PIN_LEVEL_HIGH);
    return flow;
}

// Leaves the devices about to deliver the first word of the page.
StdNand::Flow StdNand::OpenPage(u32 blk, const PhysBlocks& die_blk, u32 page, ReadUse use) {
    if (!HasFlagA(flags_a::kTwoCycleRead)) return AddressPageToRead(blk, die_blk, page);
    {
        const hw::InterruptGuard interrupts(use == ReadUse::Verify && HasFlagC(flags_c::kMaskedVerifyAddress));
        if (AddressPageToRead(blk, die_blk, page) == Flow::Stop) return Flow::Stop;
    }
    if (AwaitPageData(blk, page) == Flow::Stop) return Flow::Stop;
    if (use != ReadUse::Check && HasFlagA(flags_a::kMaskedWrites)) m_pNandApi->WriteCommand(nand::kReadConfirm);
    hw::CountingDelay(kCommandDelay);
    return Flow::GoOn;
}

// A one-cycle read is complete after this; a two-cycle read needs AwaitPageData.
StdNand::Flow StdNand::AddressPageToRead(u32 blk, const PhysBlocks& die_blk, u32 page) {
    const bool two_cycle = HasFlagA(flags_a::kTwoCycleRead);
    if (BlkAddSet(nand::kRead, !two_cycle, blk, die_blk, page, m_read_timeout) == Flow::Stop) return Flow::Stop;
    if (two_cycle) m_pNandApi->WriteCommand(nand::kReadConfirm);
    return Flow::GoOn;
}

StdNand::Flow StdNand::AwaitPageData(u32 blk, u32 page) {
    if (BusyWait(m_read_timeout, READ, DeviceAddrCompute(blk, page)) == Flow::Stop) return Flow::Stop;
    m_pNandApi->WriteCommand(nand::kRead);
    return Flow::GoOn;
}

void StdNand::WriteWords(ConstBytes data) {
    if (m_DataWidth == 8) {
        m_pNandApi->DataWriteBuff8(data);
    } else {
        m_pNandApi->DataWriteBuff16(data);
    }
}

void StdNand::PageProgramGang(ConstBytes data) {
    const hw::InterruptGuard interrupts(m_DataWidth == 8 && HasFlagA(flags_a::kMaskedWrites));
    WriteWords(data);
}

void StdNand::ConfirmProgram() {
    m_pNandApi->WriteCommand(nand::kProgramConfirm);
    hw::CountingDelay(kCommandDelay);
}

u16 StdNand::WordAt(ConstBytes data, u32 index) const {
    return m_DataWidth == 8 ? data[index] : LoadBe16(data, 2 * std::size_t{index});
}

// A DUT without data is switched off, so its word goes nowhere.
PerDut<u16> StdNand::WordsAt(const PageData& data, u32 index) const {
    PerDut<u16> words{};
    for (u32 dut : kDuts) {
        if (!data[dut].empty()) words[dut] = WordAt(data[dut], index);
    }
    return words;
}

// From the socket that the host has selected for reading.
void StdNand::ReadWords(Bytes buffer) {
    if (m_DataWidth == 8) {
        for (u8& byte : buffer) byte = static_cast<u8>(m_pNandApi->ReadSingle());
    } else {
        for (std::size_t at = 0; at + 1 < buffer.size(); at += 2) StoreBe16(buffer, at, m_pNandApi->ReadSingle());
    }
}

}  // namespace nandgang
