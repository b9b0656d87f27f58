// The bus driver's life cycle, its pins, and the cycles that the processor drives itself.
#include "nand/NANDAPI.h"

#include <bit>
#include <new>

#include "frame/LM_Phapi.h"
#include "platform/os.h"

namespace nandgang {
namespace {

constexpr u32 kDataPins = 16;

// PIN_CFG_REG and PIN_CFG2_REG in legacy mode, where ADX4 to ADX7 are CLE, ALE, WE and RE.
constexpr u32 kLegacyLatchPins = fpga::kLegacyCle | fpga::kLegacyAle;
constexpr u32 kLegacyStrobePins = 0xC0;
constexpr u32 kLegacySecondaryPins = 0x3;

// Bits of m_StrobeBits.
constexpr u32 kStrobeOnOePin = 1;
constexpr u32 kStrobeOnWePin = 2;

// How a strobe is routed to its ADX pin: the bits of OSC_REG that stay, and the one that is set.
struct StrobeRoute {
    u16 keep;
    u16 set;
};
// Both strobes share OSC_REG. The RE entry clears bits 0 to 11 and the WE entry bits 0 to 9, so RE
// has to be routed first: 0x1234 becomes 0x1800 and then 0x1900. The other way round, RE would
// wipe the 0x100 of WE.
constexpr StrobeRoute kReOnAdx27{0xF000, 0x800};
constexpr StrobeRoute kWeOnAdx26{0xFC00, 0x100};
constexpr u32 kEngineReOnAdx27 = 0x400000;

// The pins on which the engine can drive ALE and CLE, with their bits of SM_PIN_ROUTE_REG.
struct LatchRoute {
    PIN_NAME_E pin;
    bool is_ale;
    u32 route;
};
// A route of 0 keeps the register as InitPins cleared it. With the engine present, a pin that is
// absent here, or listed for the other latch, is refused.
constexpr std::array<LatchRoute, 5> kLatchRoutes{{
    {PIN_ADX18, true, 0},
    {PIN_ADX28, true, 0x2000000},
    {PIN_ADX30, true, 0x20000000},
    {PIN_ADX17, false, 0},
    {PIN_ADX29, false, 0xC000000},
}};

constexpr u32 kErrorCountShift = 24;

// Calls `visit` for each bus word of `data`. Four words a round, fetched 32 bits at a time, keep the loop's own
// cost off the bus cycles.
template <u32 kWordBytes, typename Visit>
[[gnu::always_inline]] inline void ForEachWord(ConstBytes data, Visit visit) {
    // A round takes 4 bytes on an 8-bit bus and 8 on a 16-bit one. Ten bytes with kWordBytes 1
    // make two rounds, and the last loop visits the other two; with kWordBytes 2 an odd byte at
    // the end is not visited. Words keep the order of the buffer: 12 34 56 78 gives 0x1234, then
    // 0x5678.
    constexpr std::size_t kRoundBytes = std::size_t{4} * kWordBytes;
    std::size_t at = 0;
    for (; at + kRoundBytes <= data.size(); at += kRoundBytes) {
        const u32 first = LoadBe32(data, at);
        if constexpr (kWordBytes == 1) {
            visit(static_cast<u8>(first >> 24));
            visit(static_cast<u8>(first >> 16));
            visit(static_cast<u8>(first >> 8));
            visit(static_cast<u8>(first));
        } else {
            const u32 second = LoadBe32(data, at + sizeof(u32));
            visit(static_cast<u16>(first >> 16));
            visit(static_cast<u16>(first));
            visit(static_cast<u16>(second >> 16));
            visit(static_cast<u16>(second));
        }
    }
    for (; at + kWordBytes <= data.size(); at += kWordBytes) visit(kWordBytes == 1 ? data[at] : LoadBe16(data, at));
}

}  // namespace

NANDHardwareAPI* NANDHardwareAPI::CreateObj() {
    void* block = LM_Phapi::AlignedBufGet(ModuleBufferSize(sizeof(NANDHardwareAPI)));
    // The object is built in place in the module buffer, so it must go through DeleteObj; a plain
    // delete does not fit this memory.
    return block != nullptr ? new (block) NANDHardwareAPI : nullptr;
}

void NANDHardwareAPI::DeleteObj(NANDHardwareAPI* driver) {
    if (driver == nullptr) return;
    // The destructor still uses the members to reset the hardware, so the memory is given back
    // after it.
    driver->~NANDHardwareAPI();
    LM_Phapi::AlignedBufFree(driver);
}

NANDHardwareAPI::~NANDHardwareAPI() {
    // A destructor is noexcept by default, so an exception that left it would end the program.
    try {
        RestoreHWDefaults();
    } catch (const ProgException& error) {
        // The algorithm is being destroyed: no operation is left for the report to end.
        os::dbgprintf("NANDHardwareAPI: error %u while restoring the hardware defaults\n", error.code);
    }
}

void NANDHardwareAPI::ExceptionThrow(u32 code, u16 line, const char* file, const char* text) {
    m_pFlashProgAPI->ExceptionThrow(code, line, file, text);
}

void NANDHardwareAPI::Fail(ErrorAt at, const char* text) {
    ExcErrorMsg(at.code, at.line, "NANDAPI", text);
}

bool NANDHardwareAPI::Initialize(FlashProgAPI* api, bool legacy) {
    m_bLegacyMode = legacy;
    m_pFlashProgAPI = api;
    if (api == nullptr) return true;

    // IdentifyFpga settles m_bSpeedUp, on which the engine test depends. A failed check there
    // leaves the flag false, so a later RestoreHWDefaults keeps away from the engine.
    FindRegisters();
    FindEngineRegisters();
    IdentifyFpga();
    if (m_bSpeedUp) FPGARegisterTest();
    return false;
}

void NANDHardwareAPI::FindRegisters() {
    FlashProgAPI& host = *m_pFlashProgAPI;
    const auto register16 = [&host](u32 index) {
        return hw::RegisterAt<u16>(hw::AddressOf(host.FPGARegAddrGet(index)));
    };

    m_pSingleSktPort = host.SingleSktBaseAddrGet();
    m_pGangSktPort = host.GangSktBaseAddrGet();
    m_pCompareValue = host.CompareValueAddrGet();
    m_NAND_CTRL_REG = host.FPGARegAddrGet(fpga::NAND_CTRL_REG);
    for (u32 dut : kDuts) m_DUT_DATA_REG[dut] = register16(fpga::DUT_DATA_REG + dut);
    for (u32 dut : kDuts) m_DUT_READBACK_REG[dut] = register16(fpga::DUT_READBACK_REG + dut);
    m_DUT_MASK_REG = register16(fpga::DUT_MASK_REG);
    m_NAND_MODE_REG = register16(fpga::NAND_MODE_REG);
    m_OSC_REG = register16(fpga::OSC_REG);
    m_PIN_CFG_REG = host.FPGARegAddrGet(fpga::PIN_CFG_REG);
    m_PIN_CFG2_REG = register16(fpga::PIN_CFG2_REG);
    m_MODE_REG = register16(fpga::MODE_REG);
}

void NANDHardwareAPI::IdentifyFpga() {
    FlashProgAPI& host = *m_pFlashProgAPI;
    const u32 identity = hw::Read32(host.FPGARegAddrGet(fpga::FPGA_VERSION_REG));
    m_FPGAVersion = static_cast<u16>(identity & fpga::kVersionMask);
    m_FPGARevision = static_cast<u8>(identity >> fpga::kRevisionShift);
    m_bSpeedUp = false;
    PostEvent(host, "FPGA version (0x%X; revision %d)\n", m_FPGAVersion, m_FPGARevision);

    // A special version that matches none of the branches passes without a further event and
    // without the engine.
    if (m_FPGAVersion < fpga::kVersionOldestStandard) {
        PostEvent(host, "I expect to see a standard FPGA version 8 or higher, but this is version 0x%X\n",
                  m_FPGAVersion);
        Fail(ERR_CONFIG, "wrong FPGA version");
    } else if ((m_FPGAVersion & fpga::kVersionSpecialMask) == 0) {
        PostEvent(host, "Using standard FPGA (0x%X)\n", m_FPGAVersion);
    } else if (m_FPGAVersion == fpga::kVersionNandx16Tsop) {
        PostEvent(host, "Using Nandx16 TSOP FPGA (0x%X)\n", m_FPGAVersion);
    } else if (IsAccelerated()) {
        PostEvent(host, "Using Nand accelerated FPGA (0x%X; revision %d)\n", m_FPGAVersion, m_FPGARevision);
        if (m_FPGARevision < fpga::kRevisionEngine) {
            const Message text("obsolete FPGA revision 0x%X", m_FPGARevision);
            os::dbgprintf("%s\n", text.Text());
            Fail(ERR_INTERNAL, text.Text());
        }
        m_bSpeedUp = true;
    }
}

bool NANDHardwareAPI::IsAccelerated() const {
    return m_FPGAVersion == fpga::kVersionAccelerated || m_FPGAVersion == fpga::kVersionAccelerated2;
}

void NANDHardwareAPI::RestoreHWDefaults() {
    // No host means that Initialize never got as far as finding the registers, so there is nothing
    // to restore.
    if (m_pFlashProgAPI == nullptr) return;
    theLM_Phapi.SetNandLegacyMode(false);
    theLM_Phapi.SetFPGAAccessWS(LM_Phapi::kSavedWaitStates);
    m_pFlashProgAPI->ModeSet(0);
    hw::ClearBits(m_NAND_MODE_REG, fpga::kNandModeLegacyPins);
    if (m_bSpeedUp) {
        SM_ResetSwitchMask();
        SM_Clear();
    }
}

void NANDHardwareAPI::InitPins(PIN_NAME_E ce, PIN_NAME_E we, PIN_NAME_E re, PIN_NAME_E ale, PIN_NAME_E cle) {
    m_pinCE = ce;
    m_pinWE = we;
    m_pinRE = re;
    m_pinALE = ale;
    m_pinCLE = cle;
    // The strobe and latch helpers below add bits to what they find, so a second call with other
    // pins has to start from zero here.
    m_PinFuncBits = 0;
    m_StrobeBits = 0;
    hw::Write32(m_SM_PIN_ROUTE_REG, 0);
    m_pFlashProgAPI->NandPinsAssign(kDataPins, we, re, ale, cle);

    if (m_bLegacyMode) {
        InitLegacyPins();
    } else {
        InitStrobePins();
        m_AleMask = InitLatchPin(ale, true);
        m_CleMask = InitLatchPin(cle, false);
        m_pFlashProgAPI->PinConfigure(ale, PIN_KIND_LEVEL, PIN_LEVEL_LOW);
        m_pFlashProgAPI->PinConfigure(cle, PIN_KIND_LEVEL, PIN_LEVEL_LOW);
        m_pFlashProgAPI->PinConfigure(ce, PIN_KIND_LEVEL, PIN_LEVEL_HIGH);
        m_pFlashProgAPI->PinConfigure(we, PIN_KIND_STROBE, PIN_LEVEL_HIGH);
        m_pFlashProgAPI->PinConfigure(re, PIN_KIND_STROBE, PIN_LEVEL_HIGH);
    }
    // SetCLE and SetALE work through m_CleMask and m_AleMask, so they come after either branch has
    // filled these.
    SetCLE(false);
    SetALE(false);
}

void NANDHardwareAPI::InitLegacyPins() {
    theLM_Phapi.SetNandLegacyMode(true);
    hw::SetBits(m_PIN_CFG_REG, fpga::kLegacyChipEnables);
    hw::SetBits(m_PIN_CFG_REG, kLegacyLatchPins);
    hw::ClearBits(m_PIN_CFG_REG, kLegacyStrobePins);
    hw::ClearBits(m_PIN_CFG2_REG, kLegacySecondaryPins);
    m_CleMask = fpga::kLegacyCle;
    m_AleMask = fpga::kLegacyAle;
    hw::SetBits(m_NAND_MODE_REG, fpga::kNandModeLegacyPins);
    m_PinFuncBits = kLegacyLatchPins | kLegacyStrobePins;

    // The masks above hold for this one assignment, so legacy mode refuses any other.
    if (m_pinWE != PIN_ADX6 || m_pinRE != PIN_ADX7 || m_pinALE != PIN_ADX5 || m_pinCLE != PIN_ADX4) Fail(ERR_INTERNAL);
}

void NANDHardwareAPI::InitStrobePins() {
    const auto route = [this](PIN_NAME_E pin, StrobeRoute strobe) {
        hw::Write16(m_OSC_REG, (hw::Read16(m_OSC_REG) & strobe.keep) | strobe.set);
        m_PinFuncBits |= GetAdxRegValue(pin);
    };

    if (m_pinRE == PIN_OE_A || m_pinRE == PIN_OE_B) {
        // A dedicated strobe pin needs no ADX routing, just its flag in m_StrobeBits.
        m_StrobeBits |= kStrobeOnOePin;
    } else if (m_pinRE == PIN_ADX27) {
        route(m_pinRE, kReOnAdx27);
        hw::SetBits(m_SM_PIN_ROUTE_REG, kEngineReOnAdx27);
    } else {
        Fail(ERR_NOT_PROVIDED, "unsupported setting for OE pin");
    }

    if (m_pinWE == PIN_WE_A || m_pinWE == PIN_WE_B) {
        m_StrobeBits |= kStrobeOnWePin;
    } else if (m_pinWE == PIN_ADX26) {
        route(m_pinWE, kWeOnAdx26);
    } else {
        Fail(ERR_NOT_PROVIDED, "unsupported setting for WE pin");
    }
}

// Answers with the pin's bit of NAND_CTRL_REG.
u32 NANDHardwareAPI::InitLatchPin(PIN_NAME_E pin, bool is_ale) {
    const u32 mask = GetAdxRegValue(pin);
    // Without the engine any ADX pin can be a latch, since the processor sets it through its bit
    // of NAND_CTRL_REG. With it, the pin must be in kLatchRoutes for the same role: PIN_ADX28 as
    // ALE gives mask 0x10000000 and route 0x2000000, but as CLE it fails. A pin outside ADX has
    // mask 0 and fails in both cases.
    if (!m_bSpeedUp && mask != 0) return mask;
    for (const LatchRoute& latch : kLatchRoutes) {
        if (latch.pin != pin || latch.is_ale != is_ale) continue;
        m_PinFuncBits |= mask;
        hw::SetBits(m_SM_PIN_ROUTE_REG, latch.route);
        return mask;
    }
    Fail(ERR_NOT_PROVIDED, is_ale ? "unsupported setting for ALE pin" : "unsupported setting for CLE pin");
}

void NANDHardwareAPI::PinSet(PIN_NAME_E pin, PIN_LEVEL_E level) {
    if (!m_bLegacyMode || pin != PIN_CE) {
        m_pFlashProgAPI->PinLevelSet(pin, level);
    } else if (level == PIN_LEVEL_LOW) {
        hw::ClearBits(m_NAND_CTRL_REG, theLM_Phapi.ActiveDUTMaskGet() & fpga::kLegacyChipEnables);
    } else if (level == PIN_LEVEL_HIGH) {
        // Raises all the chip enables, not just the active ones, so that a socket which left the
        // active mask while selected is released too.
        hw::SetBits(m_NAND_CTRL_REG, fpga::kLegacyChipEnables);
    } else {
        Fail(ERR_CONFIG);
    }
}

void NANDHardwareAPI::SetDataPins(u16 value, bool drive) {
    if (!m_bLegacyMode) return;
    hw::SetBits(m_NAND_CTRL_REG, fpga::kLegacyDataPins);
    hw::SetBits(m_PIN_CFG_REG, fpga::kLegacyDataPins);
    if (drive) {
        WriteGang(value);
    } else {
        ReadGang();
    }
    hw::ClearBits(m_PIN_CFG_REG, fpga::kLegacyDataPins);
}

void NANDHardwareAPI::WriteCommand(u8 command) {
    SetCLE(true);
    WriteGang(command);
    // Until CLE is low again, a NAND device would take the next write as another command.
    SetCLE(false);
}

void NANDHardwareAPI::WriteAddress(u8 byte) {
    SetALE(true);
    WriteGang(byte);
    SetALE(false);
}

void NANDHardwareAPI::LoadDutData(const PerDut<u16>& words) {
    for (u32 dut = 0; dut < kDutCount; ++dut) hw::Write16(m_DUT_DATA_REG[dut], words[dut]);
}

void NANDHardwareAPI::WriteSet(const PerDut<u16>& words, bool is_address) {
    LoadDutData(words);
    const u16 saved_mask = hw::Read16(m_DUT_MASK_REG);
    // From here each socket takes its own word from DUT_DATA_REG, so the gang cycle below can
    // carry 0 and serves as the strobe.
    hw::Write16(m_DUT_MASK_REG, fpga::kPerDutData);
    if (is_address) {
        WriteAddress(0);
    } else {
        WriteGang(0);
    }
    // The old mask returns first and the words are cleared after it, so per-DUT data ends with
    // this call.
    hw::Write16(m_DUT_MASK_REG, saved_mask);
    LoadDutData({});
}

u16 NANDHardwareAPI::DataCompareSet(const PerDut<u16>& words) {
    LoadDutData(words);
    const u16 saved_mode = hw::Read16(m_NAND_MODE_REG);
    // Added to the saved mode, so that bits such as kNandModeLegacyPins stay in force during the
    // read.
    hw::Write16(m_NAND_MODE_REG, saved_mode | fpga::kNandModePerDutCompare);
    const u16 mismatches = ReadGang();
    hw::Write16(m_NAND_MODE_REG, saved_mode);
    LoadDutData({});
    return mismatches;
}

// The loops keep the register addresses in locals, so that they stay in the processor's registers.

void NANDHardwareAPI::DataWriteBuff8(ConstBytes data) {
    ForEachWord<1>(data, [port = m_pGangSktPort](u16 word) { hw::Write16(port, word); });
}

void NANDHardwareAPI::DataWriteBuff16(ConstBytes data) {
    ForEachWord<2>(data, [port = m_pGangSktPort](u16 word) { hw::Write16(port, word); });
}

template <u32 kWordBytes>
[[gnu::flatten]] u16 NANDHardwareAPI::Compare(ConstBytes data) {
    u16 mismatches = 0;
    ForEachWord<kWordBytes>(data, [&mismatches, value = m_pCompareValue, port = m_pGangSktPort](u16 word) {
        // The expected word must be in place before the read, because the read cycle itself makes
        // the comparison. Reading goes on after a mismatch, and the masks are merged: 1, 0 and 4
        // give 5, which stands for DUTs 0 and 2.
        hw::Write16(value, word);
        mismatches |= hw::Read16(port);
    });
    return mismatches;
}

template <u32 kWordBytes>
[[gnu::flatten]] u8 NANDHardwareAPI::CompareCounting(ConstBytes data, int max_errors, PerDut<u32>* result) {
    constexpr u32 kDataBits = (1U << 8 * kWordBytes) - 1;
    PerDut<int> counts{};
    u8 failed = 0;
    u32 offset = 0;
    ForEachWord<kWordBytes>(data, [&, value = m_pCompareValue, port = m_pGangSktPort](u16 word) {
        hw::Write16(value, word);
        // DUTs that have failed are left out, so their counts stop growing and their result entry
        // is written once. The step duts &= duts - 1 drops the lowest set bit: binary 0101 serves
        // DUT 0, then DUT 2.
        for (u32 duts = hw::Read16(port) & kAllDuts & ~failed; duts != 0; duts &= duts - 1) {
            const u32 dut = std::countr_zero(duts);
            // The exclusive-or leaves a set bit for each wrong one, and kDataBits drops the upper
            // byte on an 8-bit bus. Expected 0x0F against 0x0C read gives 0x03, so two errors are
            // added.
            for (u32 wrong = (word ^ Readback(dut)) & kDataBits; wrong != 0; wrong &= wrong - 1) ++counts[dut];
            // A count equal to the limit still passes. With max_errors 2, one wrong bit in word 0
            // and two in word 5 give a count of 3 and the result 0x03000005. Entries of DUTs that
            // pass are not written, so a caller that reads them must set them beforehand.
            if (counts[dut] <= max_errors) continue;
            failed |= DutBit(dut);
            if (result != nullptr) (*result)[dut] = offset | static_cast<u32>(counts[dut]) << kErrorCountShift;
        }
        ++offset;
    });
    return failed;
}

u16 NANDHardwareAPI::DataCompareBuff8(ConstBytes data) {
    return Compare<1>(data);
}

u16 NANDHardwareAPI::DataCompareBuff16(ConstBytes data) {
    return Compare<2>(data);
}

u8 NANDHardwareAPI::DataCompareBuff8(ConstBytes data, int max_errors, PerDut<u32>* result) {
    return CompareCounting<1>(data, max_errors, result);
}

u8 NANDHardwareAPI::DataCompareBuff16(ConstBytes data, int max_errors, PerDut<u32>* result) {
    return CompareCounting<2>(data, max_errors, result);
}

}  // namespace nandgang
