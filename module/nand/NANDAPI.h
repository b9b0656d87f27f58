// The NAND bus driver: pins, bus cycles and data loops on all four sockets at once, and the FPGA's speed-up engine.
// Data buffers are bytes; on a 16-bit bus they hold each word high byte first.
#pragma once

#include "frame/report.h"
#include "platform/ProgAPI.h"
#include "platform/bytes.h"
#include "platform/fpga.h"
#include "platform/hardware.h"

namespace nandgang {

// What the speed-up engine must know of the device.
struct NAND_API_PARMS {
    u32 PageSize = 0;      // main and spare area
    u32 NumAddrBytes = 0;  // 3 to 5
    u32 DataWidth = 0;     // 8 or 16
    u32 WaitStates = 0;    // 0 to 7
    bool TwoByteReadCmd = false;
    u32 uSdelayBusyPoll = 0;
};

// A word for each address cycle of a page, with the byte of DUT j in bits 8j to 8j + 7.
using EngineAddress = std::array<u32, fpga::kAddrSetWords>;

class NANDHardwareAPI {
public:
    // The object lies in the module buffer. Null when that is full and there is no host to report it to.
    static NANDHardwareAPI* CreateObj();
    static void DeleteObj(NANDHardwareAPI* driver);

    NANDHardwareAPI() = default;
    NANDHardwareAPI(const NANDHardwareAPI&) = delete;
    NANDHardwareAPI& operator=(const NANDHardwareAPI&) = delete;
    virtual ~NANDHardwareAPI();

    // Finds the registers, checks the FPGA and tests its engine. True means failure: there is no host.
    bool Initialize(FlashProgAPI* api, bool legacy);
    bool SpeedUpInstalled() const { return m_bSpeedUp; }
    void RestoreHWDefaults();
    void ExceptionThrow(u32 code, u16 line, const char* file, const char* text);

    void InitPins(PIN_NAME_E ce, PIN_NAME_E we, PIN_NAME_E re, PIN_NAME_E ale, PIN_NAME_E cle);
    // In legacy mode PIN_CE goes low only on the sockets that are active at that moment.
    void PinSet(PIN_NAME_E pin, PIN_LEVEL_E level);
    void SetCLE(bool high) { hw::AssignBits(m_NAND_CTRL_REG, m_CleMask, high); }
    void SetALE(bool high) { hw::AssignBits(m_NAND_CTRL_REG, m_AleMask, high); }
    // In legacy mode, drives or releases the data pins without a strobe.
    void SetDataPins(u16 value, bool drive);

    // Single cycles, the same on every socket. A gang read answers with the mask of the DUTs whose word differs
    // from the compare value outside the compare mask; the words themselves are then in Readback.
    void WriteCommand(u8 command);
    void WriteAddress(u8 byte);
    void WriteGang(u16 word) { hw::Write16(m_pGangSktPort, word); }
    u16 ReadGang() { return hw::Read16(m_pGangSktPort); }
    u16 ReadSingle() { return hw::Read16(m_pSingleSktPort); }
    u16 Readback(u32 dut) { return hw::Read16(m_DUT_READBACK_REG[dut]); }

    // Single cycles with a word for each DUT: an address, data, and a read that is compared.
    void AddrWriteSet(const PerDut<u16>& bytes) { WriteSet(bytes, true); }
    void DataWriteSet(const PerDut<u16>& words) { WriteSet(words, false); }
    u16 DataCompareSet(const PerDut<u16>& words);

    void DataWriteBuff8(ConstBytes data);
    void DataWriteBuff16(ConstBytes data);

    // The DUTs that differ anywhere.
    u16 DataCompareBuff8(ConstBytes data);
    u16 DataCompareBuff16(ConstBytes data);

    // The DUTs with more than `max_errors` wrong bits. For each of them `result`, if given, gets the offset in
    // bus words at which it passed the limit (bits 0-23) and its count there (bits 24-31).
    u8 DataCompareBuff8(ConstBytes data, int max_errors, PerDut<u32>* result);
    u8 DataCompareBuff16(ConstBytes data, int max_errors, PerDut<u32>* result);

    // The speed-up engine. It has two page buffers and two address sets, so that one can be filled while the other
    // is in use; `second` picks one.
    void SetFPGADefaults();
    void SM_InitNandParameters(const NAND_API_PARMS* parms);
    void SM_Clear();
    void SM_SetInterleavedVerify(bool on);
    // Between these two the engine drives the pins, and the processor's cycles do not reach the devices.
    void SM_SetSwitchMask();
    void SM_ResetSwitchMask();
    void SM_SetNandAddr(const EngineAddress& words, bool second);
    void CopyData2BRAM(ConstBytes data, bool second);

    // Start a transfer of `length` bus words.
    void SM_DataWriteBuff8(u32 length, bool second);
    u32 SM_DataCompareBuff8(u32 length, bool second, bool mode);

    // Wait for the transfer started last. Bits 0-3: the DUTs that failed; bits 4-7: those that timed out.
    u32 SM_ProgData_GetResult();
    u32 SM_VerData_GetResult();
    // The wrong bits of the page compared last, a nibble for each DUT. 15 stands for 15 or more.
    u32 SM_BitErrors() { return hw::Read32(m_SM_BITERROR_REG); }

    void FPGARegisterTest();
    void FPGATest_BRAM();

    volatile u16* m_pSingleSktPort = nullptr;
    volatile u16* m_pGangSktPort = nullptr;
    volatile u16* m_pCompareValue = nullptr;
    volatile u32* m_NAND_CTRL_REG = nullptr;
    PerDut<volatile u16*> m_DUT_DATA_REG{};
    PerDut<volatile u16*> m_DUT_READBACK_REG{};
    volatile u16* m_DUT_MASK_REG = nullptr;
    volatile u16* m_NAND_MODE_REG = nullptr;
    volatile u16* m_OSC_REG = nullptr;
    volatile u32* m_PIN_CFG_REG = nullptr;
    volatile u16* m_PIN_CFG2_REG = nullptr;
    volatile u16* m_MODE_REG = nullptr;

    volatile u32* m_SM_EXTPIN_REG = nullptr;
    volatile u32* m_SM_BRAM = nullptr;
    volatile u32* m_SM_ADDR_BLOCK = nullptr;
    volatile u32* m_SM_BRAM2 = nullptr;
    volatile u32* m_SM_CTRL_REG = nullptr;
    volatile u32* m_SM_COUNT_REG = nullptr;
    volatile u32* m_SM_START_ADDR_REG = nullptr;
    volatile u32* m_SM_SWITCH_MASK1_REG = nullptr;
    volatile u32* m_SM_SWITCH_MASK2_REG = nullptr;
    volatile u32* m_SM_SWITCH_MASK3_REG = nullptr;
    volatile u32* m_SM_PIN_ROUTE_REG = nullptr;
    volatile u32* m_SM_COMP_Q_REG = nullptr;
    volatile u32* m_SM_BITERROR_REG = nullptr;
    volatile u32* m_SM_BUSYWAIT_REG = nullptr;

private:
    static constexpr u32 kRamTestWords = 2 * fpga::kBramWords;
    using RamTestWords = std::span<u32, kRamTestWords>;

    [[noreturn]] static void Fail(ErrorAt at, const char* text = nullptr);

    void FindRegisters();
    void FindEngineRegisters();
    void IdentifyFpga();
    bool IsAccelerated() const;

    void InitLegacyPins();
    void InitStrobePins();
    u32 InitLatchPin(PIN_NAME_E pin, bool is_ale);
    void LoadDutData(const PerDut<u16>& words);
    void WriteSet(const PerDut<u16>& words, bool is_address);

    template <u32 kWordBytes>
    u16 Compare(ConstBytes data);
    template <u32 kWordBytes>
    u8 CompareCounting(ConstBytes data, int max_errors, PerDut<u32>* result);

    bool HasSecondRam() const;
    bool IsDUTSpecificCESupported() const;
    void DisableExternalPins();
    u32 WriteAndReadBack(volatile u32* reg, u32 value);
    void SetBusyWait(u32 microseconds);
    void ResetEngine();
    void StartTransfer(u32 command, u32 length, bool second);
    u32 PollEngine(u32 limit);

    u32 TestRegisters(std::span<volatile u16* const> registers);
    u32 TestRamByCounting(RamTestWords words);
    u32 TestRamByPatterns(RamTestWords words);
    u32 WriteAllRam(RamTestWords words);
    u32 SecondRamWords() const { return HasSecondRam() ? fpga::kBramWords : 0; }

    u32 m_DataMask = 0;
    u32 m_PinFuncBits = 0;  // the ADX pins that the engine drives
    u32 m_StrobeBits = 0;   // the standard strobe pins that it drives
    u32 m_AleMask = 0;
    u32 m_CleMask = 0;
    u32 m_BramHalf = 0;
    FlashProgAPI* m_pFlashProgAPI = nullptr;
    bool m_bLegacyMode = false;
    bool m_bSpeedUp = false;
    u16 m_FPGAVersion = 12;
    u8 m_FPGARevision = 0;
    PIN_NAME_E m_pinCE = PIN_NONE;
    PIN_NAME_E m_pinWE = PIN_NONE;
    PIN_NAME_E m_pinRE = PIN_NONE;
    PIN_NAME_E m_pinALE = PIN_NONE;
    PIN_NAME_E m_pinCLE = PIN_NONE;
    std::array<u16, 11> m_TestPatterns{0x1234, 0x0000, 0xFFFF, 0x5555, 0xAA55, 0x55AA,
                                       0x00FF, 0xFF00, 0xABCD, 0xDEAD, 0xBEEF};
};

// The bit of an ADX pin in the FPGA's pin registers; 0 for any other pin.
constexpr u32 GetAdxRegValue(PIN_NAME_E pin) {
    return pin >= PIN_ADX0 && pin <= PIN_ADX31 ? 1U << (pin - PIN_ADX0) : 0;
}

}  // namespace nandgang
