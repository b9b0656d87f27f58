/*
 * Keeps the module's stack of memory blocks, passes errors to the registered host, and handles the
 * FPGA's registers and bus wait states. The host has to be registered first, as it supplies the
 * register addresses. The register methods then go through Ready, which runs Initialize until it
 * succeeds once. Without a host, error reports return, so callers go on to their own fallback
 * results.
 */
#include "frame/LM_Phapi.h"

#include <algorithm>
#include <cstdlib>

#include "platform/fpga.h"
#include "platform/hardware.h"
#include "platform/os.h"

namespace nandgang {
namespace {

constexpr u32 kBlockAlignment = 4;
constexpr int kMaxWaitStates = 15;

volatile u32* MemoryControllerRegister(u32 offset) {
    return hw::RegisterAt<u32>((hw::ReadImmr() & hw::kImmrBaseMask) + offset);
}

bool SelectsFpga(u32 base_register_offset) {
    return (hw::Read32(MemoryControllerRegister(base_register_offset)) & hw::kBrAddressMask) == hw::kFpgaBusAddress;
}

volatile u16* FpgaRegister16(FlashProgAPI& host, fpga::Register index) {
    return reinterpret_cast<volatile u16*>(host.FPGARegAddrGet(index));
}

}  // namespace

alignas(std::max_align_t) std::array<u8, kModuleBufferBytes> PsHeapBuff;
std::array<u8*, kModuleBufferBlocks + 1> pPsElements;
u32 pPSCurPtrNum = 0;

constinit LM_Phapi theLM_Phapi;

// Blocks handed out earlier are lost, since the buffer is zeroed and the stack emptied. Clearing
// m_initialized makes the next register access search for the hardware again.
void LM_Phapi::StartAfresh() {
    theLM_Phapi = LM_Phapi();
    m_flashapi_p = nullptr;
    m_initialized = false;
    PsHeapBuff = {};
    pPsElements = {};
    pPSCurPtrNum = 0;
}

void LM_Phapi::ExceptionThrow(u32 code, u16 line, const char* file, const char* text) {
    if (m_flashapi_p != nullptr) {
        m_flashapi_p->ExceptionThrow(code, line, file, text);
    } else if (text != nullptr) {
        os::dbgprintf("Error at %s line %d: %s\n", file, line, text);
    } else {
        os::dbgprintf("Error at %s line %d\n", file, line);
    }
}

void LM_Phapi::ExceptionThrow(ErrorAt at, const char* text) {
    ExceptionThrow(at.code, at.line, SourceName(at).Text(), text);
}

void* LM_Phapi::AlignedBufGet(u32 size) {
    // The table starts out null, so the bottom block gets its address here.
    if (pPSCurPtrNum == 0) pPsElements[0] = PsHeapBuff.data();
    if (pPSCurPtrNum == kModuleBufferBlocks) {
        ExceptionThrow(ERR_BUFFER_EXHAUSTED, "too many elements allocated");
        return nullptr;
    }

    // A request for 0 bytes still takes space, so no two outstanding blocks share an address.
    size = std::max<u32>(size, 1);
    u8* const start = pPsElements[pPSCurPtrNum];
    const auto used = static_cast<u32>(start - PsHeapBuff.data());
    // Comparing with the space left avoids the overflow that used + size could have. Rounding up
    // later cannot pass the end, because the buffer size and each start are multiples of 4: with
    // 14332 bytes used, a request for 3 fits and ends exactly at 14336.
    if (size > kModuleBufferBytes - used) {
        ExceptionThrow(ERR_BUFFER_EXHAUSTED, Message("unable to alloc %u bytes", size).Text());
        return nullptr;
    }

    // The end of this block is the start of the next; 10 bytes advance it by 12.
    pPsElements[++pPSCurPtrNum] = start + DivideRoundingUp(size, kBlockAlignment) * kBlockAlignment;
    return start;
}

// Only the count drops, so the next AlignedBufGet hands out the same start again with its old
// contents. An empty stack stays empty.
void LM_Phapi::AlignedBufFree(void* /*block*/) {
    if (pPSCurPtrNum > 0) --pPSCurPtrNum;
}

void LM_Phapi::Initialize() {
    if (m_flashapi_p == nullptr) {
        ExceptionThrow(ERR_INTERNAL, "not intialized");
        return;
    }
    m_DUT_SEL_REG = FpgaRegister16(*m_flashapi_p, fpga::DUT_SEL_REG);
    m_MODE_REG = FpgaRegister16(*m_flashapi_p, fpga::MODE_REG);
    m_NAND_MODE_REG = FpgaRegister16(*m_flashapi_p, fpga::NAND_MODE_REG);

    // Chip select 3 is tested first and wins if both match.
    m_board = SelectsFpga(hw::kBr3Offset)   ? Board::FpgaOnChipSelect3
              : SelectsFpga(hw::kBr0Offset) ? Board::FpgaOnChipSelect0
                                            : Board::Unknown;
    if (m_board == Board::Unknown) {
        ExceptionThrow(ERR_UNKNOWN_BOARD, "unable to determine Controller Board type");
    } else {
        m_saved_wait_states = (hw::Read32(FpgaOptionRegister()) & hw::kOrWaitStatesMask) >> hw::kOrWaitStatesShift;
    }
    // Set last, so a report that does not return leaves it false and Ready tries again.
    m_initialized = true;
}

bool LM_Phapi::Ready() {
    if (!m_initialized) Initialize();
    return m_initialized;
}

volatile u32* LM_Phapi::FpgaOptionRegister() const {
    return MemoryControllerRegister(m_board == Board::FpgaOnChipSelect3 ? hw::kOr3Offset : hw::kOr0Offset);
}

void LM_Phapi::SetFPGAAccessWS(int wait_states) {
    // Ready has to run before the board is tested, since Initialize determines m_board.
    if (!Ready() || m_board == Board::Unknown) {
        ExceptionThrow(ERR_UNKNOWN_BOARD, "unknown Controller Board type");
        return;
    }
    // Replaced before the range check, which would reject -1.
    if (wait_states == kSavedWaitStates) wait_states = static_cast<int>(m_saved_wait_states);
    if (wait_states < 0 || wait_states > kMaxWaitStates) {
        ExceptionThrow(ERR_PARAMETER,
                       Message("%d wait states are outside 0 to %d", wait_states, kMaxWaitStates).Text());
        return;
    }

    volatile u32* const options = FpgaOptionRegister();
    const u32 field = static_cast<u32>(wait_states) << hw::kOrWaitStatesShift;
    hw::Write32(options, (hw::Read32(options) & ~hw::kOrWaitStatesMask) | field);
    if (m_board == Board::FpgaOnChipSelect3 && (hw::Read32(options) & hw::kOrAddressMaskBit15) != 0) {
        hw::ClearBits(options, hw::kOrAddressMaskBit15);
        os::dbgprintf("LM_Phapi::SetFPGAAccessWS: patching mem controller setup\n");
    }
}

void LM_Phapi::SetNandLegacyMode(bool legacy) {
    if (Ready()) hw::AssignBits(m_NAND_MODE_REG, fpga::kNandModeLegacy, legacy);
}

u16 LM_Phapi::ActiveDUTMaskGet() {
    if (!Ready()) return 0;
    return hw::Read16(m_DUT_SEL_REG) >> fpga::kActiveDutsShift;
}

// Leaves `dut` untouched when the hardware is not ready. The register counts from 0, so a field of
// 2 gives DUT 3.
bool LM_Phapi::ActiveReadDUTGet(u16* dut) {
    if (!Ready()) return false;
    *dut = static_cast<u16>((hw::Read16(m_DUT_SEL_REG) >> fpga::kReadDutShift & fpga::kReadDutMask) + 1);
    return (hw::Read16(m_MODE_REG) & fpga::kModeSingleSocket) != 0;
}

bool LM_Phapi::ActiveReadSocketGet(u16* socket) {
    // This preset stands if ActiveReadDUTGet fails, giving the socket of the first DUT.
    u16 dut = 1;
    const bool single_socket = ActiveReadDUTGet(&dut);
    *socket = static_cast<u16>(SocketOfDut(dut - 1U));
    return single_socket;
}

// ExceptionThrow can return, so the abort is what upholds [[noreturn]].
void ExcErrorMsg(u32 code, u16 line, const char* file, const char* text) {
    if (!LM_Phapi::m_initialized) theLM_Phapi.Initialize();
    LM_Phapi::ExceptionThrow(code, line, file, text);
    std::abort();  // Nobody took the report; going on could program wrong data.
}

void ExcErrorMsg(ErrorAt at, const char* text) {
    ExcErrorMsg(at.code, at.line, SourceName(at).Text(), text);
}

}  // namespace nandgang
