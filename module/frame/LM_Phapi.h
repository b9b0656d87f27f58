// The module's layer over the controller board and the FPGA, as far as it is not specific to NAND, and the
// module buffer from which the long-lived objects are taken.
#pragma once

#include "frame/report.h"
#include "platform/ProgAPI.h"

namespace nandgang {

// The module buffer: a last-in, first-out stack of blocks. Block k runs from pPsElements[k] to
// pPsElements[k + 1], and pPSCurPtrNum blocks are outstanding.
inline constexpr u32 kModuleBufferBytes = 14336;
inline constexpr u32 kModuleBufferBlocks = 13;
extern std::array<u8, kModuleBufferBytes> PsHeapBuff;
extern std::array<u8*, kModuleBufferBlocks + 1> pPsElements;
extern u32 pPSCurPtrNum;

// What to ask of the module buffer for an object. The buffer itself aligns to 4 only, so each object takes
// enough for the next one to be aligned for any type.
constexpr u32 ModuleBufferSize(std::size_t object_size) {
    constexpr u32 kAlignment = alignof(std::max_align_t);
    return DivideRoundingUp(static_cast<u32>(object_size), kAlignment) * kAlignment;
}

class LM_Phapi {
public:
    static constexpr int kSavedWaitStates = -1;

    // The first of the module's initialisers: a new theLM_Phapi, no host interface and an empty module buffer.
    static void StartAfresh();

    static void LMRegisterAPI(FlashProgAPI* api) { m_flashapi_p = api; }

    // Reports to the host and does not return. While no host is registered it writes to the debug channel
    // instead, and does return.
    static void ExceptionThrow(u32 code, u16 line, const char* file, const char* text);
    static void ExceptionThrow(ErrorAt at, const char* text = nullptr);

    // A request that does not fit is reported, and gives null if the report returns.
    static void* AlignedBufGet(u32 size);

    // Gives back the most recent block, whichever `block` is.
    static void AlignedBufFree(void* block);

    // Finds the FPGA's registers and the controller board. The members below call it at their first use.
    void Initialize();

    // 0 to 15, or kSavedWaitStates for those found by Initialize.
    void SetFPGAAccessWS(int wait_states);

    void SetNandLegacyMode(bool legacy);

    u16 ActiveDUTMaskGet();

    // The DUT, counted from 1, or the socket whose data a read returns. True in single-socket mode.
    bool ActiveReadDUTGet(u16* dut);
    bool ActiveReadSocketGet(u16* socket);

    static inline FlashProgAPI* m_flashapi_p = nullptr;
    static inline bool m_initialized = false;

private:
    enum class Board : u32 { Unknown = 0, FpgaOnChipSelect3 = 1, FpgaOnChipSelect0 = 2 };

    bool Ready();
    volatile u32* FpgaOptionRegister() const;

    u32 m_saved_wait_states = 8;
    Board m_board = Board::Unknown;
    volatile u16* m_DUT_SEL_REG = nullptr;
    volatile u16* m_MODE_REG = nullptr;
    volatile u16* m_NAND_MODE_REG = nullptr;
};

extern LM_Phapi theLM_Phapi;

// The error report for code that has no host interface at hand. The host must be registered.
[[noreturn]] void ExcErrorMsg(u32 code, u16 line, const char* file, const char* text);
[[noreturn]] void ExcErrorMsg(ErrorAt at, const char* text = nullptr);

}  // namespace nandgang
