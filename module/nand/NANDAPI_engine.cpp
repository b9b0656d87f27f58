// The bus driver's side of the FPGA's speed-up engine.
#include "nand/NANDAPI.h"
#include "platform/os.h"

namespace nandgang {
namespace {

// Drives the FPGA engine that moves pages between block RAM and the devices, and turns its status
// into a mask of failed DUTs. The registers must be found first, then reset to zero, and then
// loaded with the NAND parameters, which also fix the data mask and the place of the second
// buffer. For each page the address words and the data are written, a transfer is started and the
// result is polled. Address, data and start must all name the same one of the two buffers.
constexpr u32 kProgramPolls = 1'000'001;
constexpr u32 kComparePolls = 100'001;
constexpr u32 kResultMask = 0xFF;
constexpr u32 kEverythingFailed = 0xFF;
constexpr u32 kRamWordBytes = sizeof(u32);

// Where the engine finds its second buffer, in its own units, without and with a second block RAM.
struct BusWidth {
    u32 bits;
    u32 count_code;
    u32 data_mask;
    // Doubling the bus width halves this figure: counted in bus words, 0x1000 single bytes and
    // 0x800 byte pairs both begin at byte 4096.
    u32 half_in_one_ram;
    u32 half_in_two_rams;
};
constexpr BusWidth kByteBus{8, fpga::kCountWidth8, 0xFF, 0x1000, 0x4000};
constexpr BusWidth kWordBus{16, fpga::kCountWidth16, 0xFFFF, 0x800, 0x1000};

struct TimeoutTexts {
    const char* engine;
    const char* duts;
    const char* unexpected;
};
constexpr TimeoutTexts kProgramTexts{"ProgData_GetResult: SM timeout\n", "ProgData_GetResult: DUT timeout, mask 0x%X\n",
                                     "ProgData_GetResult: unexpected failure \n"};
constexpr TimeoutTexts kCompareTexts{"VerData_GetResult: SM timeout\n", "VerData_GetResult: DUT timeout, mask 0x%X\n",
                                     "VerData_GetResult: unexpected failure \n"};

// Expects a nonzero status. A busy engine outranks the timeout bits, so every DUT then counts as
// failed, as it does when the status names no cause at all.
u32 TimeoutResult(u32 status, const TimeoutTexts& texts) {
    const u32 timeouts = status & fpga::kStatusTimeouts;
    const bool engine_busy = (status & fpga::kStatusBusy) != 0;
    if (engine_busy || timeouts == 0) {
        os::dbgprintf("%s", engine_busy ? texts.engine : texts.unexpected);
        return kEverythingFailed;
    }
    const u32 duts = timeouts >> fpga::kStatusTimeoutShift;
    os::dbgprintf(texts.duts, duts);
    // The timeout bits go out twice, at their place in the status and shifted down to the DUT
    // positions.
    return duts | timeouts;
}

// Returns at the first change of the counter, so the wait lasts from almost nothing up to one full
// tick. The timer must be running, because the loop has no other way out.
void WaitForTimerTick() {
    const volatile u16* timer = hw::RegisterAt<u16>(hw::kTimerCounterAddress);
    const u16 start = hw::Read16(timer);
    while (hw::Read16(timer) == start) {
    }
}

}  // namespace

// Needs m_NAND_CTRL_REG to be set already: its address without the in-page bits is the base. The
// offsets count bytes, as they are added before the cast to a pointer.
void NANDHardwareAPI::FindEngineRegisters() {
    const std::uintptr_t page = hw::AddressOf(m_NAND_CTRL_REG) & ~fpga::kEnginePageMask;
    const auto at = [page](fpga::EngineOffset offset) { return hw::RegisterAt<u32>(page + offset); };

    m_SM_EXTPIN_REG = at(fpga::SM_EXTPIN_REG);
    m_SM_BRAM = at(fpga::SM_BRAM);
    m_SM_ADDR_BLOCK = at(fpga::SM_ADDR_BLOCK);
    m_SM_BRAM2 = at(fpga::SM_BRAM2);
    m_SM_CTRL_REG = at(fpga::SM_CTRL_REG);
    m_SM_COUNT_REG = at(fpga::SM_COUNT_REG);
    m_SM_START_ADDR_REG = at(fpga::SM_START_ADDR_REG);
    m_SM_SWITCH_MASK1_REG = at(fpga::SM_SWITCH_MASK1_REG);
    m_SM_SWITCH_MASK2_REG = at(fpga::SM_SWITCH_MASK2_REG);
    m_SM_SWITCH_MASK3_REG = at(fpga::SM_SWITCH_MASK3_REG);
    m_SM_PIN_ROUTE_REG = at(fpga::SM_PIN_ROUTE_REG);
    m_SM_COMP_Q_REG = at(fpga::SM_COMP_Q_REG);
    m_SM_BITERROR_REG = at(fpga::SM_BITERROR_REG);
    m_SM_BUSYWAIT_REG = at(fpga::SM_BUSYWAIT_REG);
}

// Without a second RAM, the second buffer is the upper part of the first one, which also lowers
// the largest page that CopyData2BRAM takes.
bool NANDHardwareAPI::HasSecondRam() const {
    return m_FPGARevision >= fpga::kRevisionSecondBram;
}

bool NANDHardwareAPI::IsDUTSpecificCESupported() const {
    return m_FPGARevision >= fpga::kRevisionExternalPins;
}

void NANDHardwareAPI::DisableExternalPins() {
    if (!IsDUTSpecificCESupported()) Fail(ERR_INTERNAL, "assert failed: IsDUTSpecificCESupported()==true");
    hw::ClearBits(m_MODE_REG, fpga::kModeExternalPins);
}

// Wipes the count and length registers too, so SM_InitNandParameters has to run after this and not
// before.
void NANDHardwareAPI::SetFPGADefaults() {
    hw::Write32(m_SM_COUNT_REG, 0);
    hw::Write32(m_SM_START_ADDR_REG, 0);
    SM_ResetSwitchMask();
    hw::Write32(m_SM_START_ADDR_REG, 0);
    hw::Write32(m_SM_PIN_ROUTE_REG, 0);
    SM_Clear();
    if (IsDUTSpecificCESupported()) DisableExternalPins();

    // These six registers were written with zero above. The status, compare and bit error results
    // are checked within SM_Clear.
    for (const volatile u32* reg : {m_SM_COUNT_REG, m_SM_START_ADDR_REG, m_SM_SWITCH_MASK1_REG, m_SM_SWITCH_MASK2_REG,
                                    m_SM_SWITCH_MASK3_REG, m_SM_PIN_ROUTE_REG}) {
        if (hw::Read32(reg) != 0) Fail(ERR_INTERNAL, "SetFPGADefaults: Register reset fail");
    }
}

void NANDHardwareAPI::SM_InitNandParameters(const NAND_API_PARMS* parms) {
    // Cleared first so that a refused width does not leave the mask of an earlier device behind.
    m_DataMask = 0;
    // Any width but 16 selects the byte bus here, and the next line then refuses it unless it is
    // 8: a width of 32 picks kByteBus, and 32 differs from 8.
    const BusWidth& width = parms->DataWidth == kWordBus.bits ? kWordBus : kByteBus;
    if (parms->DataWidth != width.bits) Fail(ERR_INTERNAL, "unsupported data width");
    m_DataMask = width.data_mask;
    m_BramHalf = HasSecondRam() ? width.half_in_two_rams : width.half_in_one_ram;

    // Each value is cut to its field, so an oversized one cannot spill into its neighbours in the
    // count register.
    const u32 address_bytes = parms->NumAddrBytes & fpga::kCountAddressBytes;
    const u32 wait_states = parms->WaitStates & fpga::kCountWaitStatesMask;
    const u32 count = address_bytes | (parms->TwoByteReadCmd ? fpga::kCountTwoCycleRead : 0) | width.count_code |
                      wait_states << fpga::kCountWaitStatesShift;
    const u32 page_size = parms->PageSize & fpga::kStartLengthMask;
    if (WriteAndReadBack(m_SM_COUNT_REG, count) != count) Fail(ERR_INTERNAL, "SM_COUNT_REG verify fail");
    // The page size stands in this register only until the first StartTransfer, which overwrites
    // it with that transfer's own length.
    if (WriteAndReadBack(m_SM_START_ADDR_REG, page_size) != page_size) {
        Fail(ERR_INTERNAL, "m_SM_START_ADDR_REG verify fail");
    }
    os::dbgprintf("NandAPI params: PageSize=%u\tNumAddrBytes=%u\tTwoByteReadCmd=%d\tWaitStates=%u\n", page_size,
                  address_bytes, parms->TwoByteReadCmd, wait_states);
    SetBusyWait(parms->uSdelayBusyPoll);
}

// The write in between keeps a missing register from answering with what is still on the bus.
u32 NANDHardwareAPI::WriteAndReadBack(volatile u32* reg, u32 value) {
    hw::Write32(reg, value);
    hw::Write32(m_SM_BRAM, 0);
    return hw::Read32(reg);
}

// Turns microseconds into engine clocks: at the 48 MHz that the log names, 10 microseconds are 480
// clocks. Where the engine cannot wait, a nonzero delay is only logged and the set-up goes on.
void NANDHardwareAPI::SetBusyWait(u32 microseconds) {
    if (IsAccelerated() && m_FPGARevision >= fpga::kRevisionBusyWait) {
        hw::Write32(m_SM_BUSYWAIT_REG, microseconds * fpga::kClocksPerMicrosecond);
        os::dbgprintf("*m_SM_BUSYWAIT_REG = #%u(clks at 48Mhz)\n", hw::Read32(m_SM_BUSYWAIT_REG));
    } else if (microseconds != 0) {
        os::dbgprintf("*WARNNING, Delay before busy poll NOT supportted while uSdelayBusyPoll = #%u!!!!!\n",
                      microseconds);
    }
}

void NANDHardwareAPI::SM_Clear() {
    hw::Write32(m_SM_CTRL_REG, fpga::kCtrlReset);
    // Holds the reset until the timer moves; ResetEngine releases it at once and checks nothing.
    WaitForTimerTick();
    hw::Write32(m_SM_CTRL_REG, 0);

    const u32 status = hw::Read32(m_SM_CTRL_REG);
    if ((status & fpga::kStatusBusy) != 0) Fail(ERR_INTERNAL, "Clear: SM busy fail");
    if (status != 0) Fail(ERR_INTERNAL, "Clear: SM reset failed");
    // Leftover bits here would be taken for mismatches of the next compare, since
    // SM_VerData_GetResult reads the register as it stands.
    if (hw::Read32(m_SM_COMP_Q_REG) != 0) Fail(ERR_INTERNAL, "Clear: Compare result reset failed");
    if (SM_BitErrors() != 0) Fail(ERR_INTERNAL, "Clear: BitError result reset failed");
}

void NANDHardwareAPI::ResetEngine() {
    hw::Write32(m_SM_CTRL_REG, fpga::kCtrlReset);
    hw::Write32(m_SM_CTRL_REG, 0);
}

// Changes one bit of the count register, which SM_InitNandParameters writes as a whole, so this
// call has to come after it.
void NANDHardwareAPI::SM_SetInterleavedVerify(bool on) {
    hw::AssignBits(m_SM_COUNT_REG, fpga::kCountInterleavedVerify, on);
}

// m_DataMask is valid only once SM_InitNandParameters has accepted the width.
void NANDHardwareAPI::SM_SetSwitchMask() {
    hw::Write32(m_SM_SWITCH_MASK1_REG, m_DataMask);
    hw::Write32(m_SM_SWITCH_MASK2_REG, m_PinFuncBits);
    hw::Write32(m_SM_SWITCH_MASK3_REG, m_StrobeBits);
}

void NANDHardwareAPI::SM_ResetSwitchMask() {
    hw::Write32(m_SM_SWITCH_MASK1_REG, 0);
    hw::Write32(m_SM_SWITCH_MASK2_REG, 0);
    hw::Write32(m_SM_SWITCH_MASK3_REG, 0);
}

void NANDHardwareAPI::SM_SetNandAddr(const EngineAddress& words, bool second) {
    // The offset of the second set is in bytes, while the pointer steps in 32-bit words, hence the
    // division.
    volatile u32* reg = m_SM_ADDR_BLOCK + (second ? fpga::kAddrSecondSet / kRamWordBytes : 0);
    for (u32 word : words) hw::Write32(reg++, word);
}

void NANDHardwareAPI::CopyData2BRAM(ConstBytes data, bool second) {
    // A page that ran over into the other buffer would be programmed wrongly, and then compare equal.
    const u32 capacity = HasSecondRam() ? fpga::kBramWords * kRamWordBytes : fpga::kBramSecondHalf;
    if (data.size() > capacity) Fail(ERR_INTERNAL, "page does not fit the block RAM");

    volatile u32* buffer = m_SM_BRAM;
    // This choice must agree with m_BramHalf, from which StartTransfer tells the engine where the
    // second buffer begins.
    if (second) buffer = HasSecondRam() ? m_SM_BRAM2 : m_SM_BRAM + fpga::kBramSecondHalf / kRamWordBytes;

    // Whole words go first and the tail follows padded: 2114 bytes make 528 words, and the 2 bytes
    // left over share a last word with 2 erased bytes.
    const std::size_t whole_words = data.size() / kRamWordBytes;
    hw::WriteRam(buffer, data.first(whole_words * kRamWordBytes));

    const ConstBytes rest = data.subspan(whole_words * kRamWordBytes);
    // A page that fills the buffer ends here, as one more word would land just past it.
    if (rest.empty()) return;
    std::array<u8, kRamWordBytes> last_word{kErasedByte, kErasedByte, kErasedByte, kErasedByte};
    std::ranges::copy(rest, last_word.begin());
    hw::WriteRam(buffer + whole_words, last_word);
}

void NANDHardwareAPI::StartTransfer(u32 command, u32 length, bool second) {
    const u32 buffer = second ? fpga::kStartSecondSet | m_BramHalf << fpga::kStartBufferShift : 0;
    // Length and buffer must be in place before the control register is written, because that
    // write starts the engine. The mask keeps a long length out of the buffer field.
    hw::Write32(m_SM_START_ADDR_REG, (length & fpga::kStartLengthMask) | buffer);
    hw::Write32(m_SM_CTRL_REG, command);
}

void NANDHardwareAPI::SM_DataWriteBuff8(u32 length, bool second) {
    StartTransfer(fpga::kCtrlProgram, length, second);
}

u32 NANDHardwareAPI::SM_DataCompareBuff8(u32 length, bool second, bool mode) {
    StartTransfer(mode ? fpga::kCtrlCompare : fpga::kCtrlCompareAlternate, length, second);
    // The 0 says nothing about the comparison, whose outcome comes from SM_VerData_GetResult.
    return 0;
}

// Answers with the last status: 0 once the transfer is done.
u32 NANDHardwareAPI::PollEngine(u32 limit) {
    u32 status = 0;
    do {
        status = hw::Read32(m_SM_CTRL_REG) & fpga::kStatusMask;
    } while (status != 0 && --limit != 0);
    return status;
}

// Gives 0 for success, else the failed DUTs. The engine is reset only after a timeout, to end the
// transfer that did not finish.
u32 NANDHardwareAPI::SM_ProgData_GetResult() {
    const u32 status = PollEngine(kProgramPolls);
    if (status == 0) return 0;
    const u32 result = TimeoutResult(status, kProgramTexts);
    ResetEngine();
    return result;
}

u32 NANDHardwareAPI::SM_VerData_GetResult() {
    const u32 status = PollEngine(kComparePolls);
    // Read before any reset, so that mismatches found ahead of a timeout still reach the result.
    u32 result = hw::Read32(m_SM_COMP_Q_REG);
    if (status != 0) {
        result |= TimeoutResult(status, kCompareTexts);
        ResetEngine();
        result |= hw::Read32(m_SM_COMP_Q_REG);
    }
    // A DUT mask fits in eight bits, so a larger value cannot be one and is reported as an
    // internal error.
    if (result > kResultMask) {
        os::dbgprintf("VerData_GetResult: SM_COMP_Q_REG return 0x%X\n", result);
        Fail(ERR_INTERNAL, "VerData_GetResult: invalid SM_COMP_Q_REG");
    }
    return result;
}

}  // namespace nandgang
