// Construction and destruction.
#include "nand/StdNand.h"

#include <new>

#include "nand/StdNandLoops.h"

namespace nandgang {

// Builds the algorithm object inside an aligned buffer and fills it from the device records. Each
// CreateObj forwards its arguments to one template, where their types select the matching
// constructor. The constructors adopt the records, derive further settings from them in CtorInit
// and then check the adapter, in that order. A constructor cannot return a failure, so it clears
// m_bRecordsAccepted, and the template then destroys the object and gives null.
template <typename... Arguments>
StdNand* StdNand::CreateInModuleBuffer(Arguments... arguments) {
    std::unique_ptr<void, void (*)(void*)> block(LM_Phapi::AlignedBufGet(ModuleBufferSize(sizeof(StdNand))),
                                                 LM_Phapi::AlignedBufFree);
    if (block == nullptr) return nullptr;

    // While the object is under construction the block still owns the memory, so an exception from
    // a constructor would free it.
    auto* algorithm = new (block.get()) StdNand(arguments...);
    if (!algorithm->m_bRecordsAccepted) {
        // The destructor is called by hand because the block's deleter only gives back the memory,
        // which happens on the return below.
        std::destroy_at(algorithm);
        return nullptr;
    }
    // From here on the caller owns the object and its memory, so the block must not free it.
    static_cast<void>(block.release());
    return algorithm;
}

StdNand* StdNand::CreateObj(DEVPARMS* parms, const DEVPINS* pins, const DEVSECTORS* sectors,
                            const StdNandParams* params, bool use_8bit_marks) {
    return CreateInModuleBuffer(parms, pins, sectors, params, use_8bit_marks);
}

StdNand* StdNand::CreateObj(DEVPARMS* parms, const DEVPINS* pins, const DEVSECTORS* sectors,
                            const StdNandParamsPins* params, u32 bb_param1, u32 bb_param2, u32 bb_param3, u32 bb_param4,
                            u32 bb_param5, bool use_8bit_marks) {
    return CreateInModuleBuffer(parms, pins, sectors, params, bb_param1, bb_param2, bb_param3, bb_param4, bb_param5,
                                use_8bit_marks);
}

StdNand* StdNand::CreateObj(DEVPARMS* parms, const DEVPINS* pins, const DEVSECTORS* sectors,
                            const StdNandParamsPins* params, const NAND_OTP_Info* otp, u32 bb_param1, u32 bb_param2,
                            u32 bb_param3, u32 bb_param4, u32 bb_param5, bool use_8bit_marks) {
    return CreateInModuleBuffer(parms, pins, sectors, params, otp, bb_param1, bb_param2, bb_param3, bb_param4,
                                bb_param5, use_8bit_marks);
}

StdNand* StdNand::CreateObj(DEVPARMS* parms, const DEVPINS* pins, const DEVSECTORS* sectors,
                            const StdNandParamsPins* params, const NAND_OTP_Info* otp, const NandDieInfo* dies,
                            u32 bb_param1, u32 bb_param2, u32 bb_param3, u32 bb_param4, u32 bb_param5,
                            bool use_8bit_marks) {
    return CreateInModuleBuffer(parms, pins, sectors, params, otp, dies, bb_param1, bb_param2, bb_param3, bb_param4,
                                bb_param5, use_8bit_marks);
}

// Takes sector groups in place of sectors, and bad-block parameters of 64 bits where the other
// factories take 32.
StdNand* StdNand::CreateObj(DEVPARMS* parms, const DEVPINS* pins, const DEVSECTORGROUPS* groups,
                            const StdNandParamsPins* params, const NAND_OTP_Info* otp, const NandDieInfo* dies,
                            const DEVPARMS_64* parms64, AlgorithmTypes::ALGO_TYPE_E kind, u64 bb_param1, u64 bb_param2,
                            u64 bb_param3, u64 bb_param4, u64 bb_param5, bool use_8bit_marks) {
    return CreateInModuleBuffer(parms, pins, groups, params, otp, dies, parms64, kind, bb_param1, bb_param2, bb_param3,
                                bb_param4, bb_param5, use_8bit_marks);
}

StdNand::StdNand(DEVPARMS* parms, const DEVPINS* pins, const DEVSECTORS* sectors, const StdNandParams* params,
                 bool use_8bit_marks)
    : FlashAlg64(parms, pins, sectors, ALGO_TYPE_STDNAND), m_bUse8BitBadBlockMarking(use_8bit_marks) {
    AdoptGeometry(*params);
    CtorInit();
    // This flag is set by CtorInit, so the test cannot come earlier. On any other adapter the
    // object is refused, because these records name no pins.
    if (!m_bLegacyAdapter) {
        RefuseRecords(ERR_DATA, "Obsolete ctor used; please use Parameterset with Pins");
        return;
    }
    // Fixed wiring of the legacy adapters. The chip enable keeps its default, PIN_CE, and the
    // sector offset and wait states stay 0.
    m_pinWE = PIN_ADX6;
    m_pinRE = PIN_ADX7;
    m_pinALE = PIN_ADX5;
    m_pinCLE = PIN_ADX4;
    m_pinSE = PIN_ADX9;
}

// Adds a null OTP record and passes on to the next constructor, which adds a null die table, so
// the real work is done in one place.
StdNand::StdNand(DEVPARMS* parms, const DEVPINS* pins, const DEVSECTORS* sectors, const StdNandParamsPins* params,
                 u32 bb_param1, u32 bb_param2, u32 bb_param3, u32 bb_param4, u32 bb_param5, bool use_8bit_marks)
    : StdNand(parms, pins, sectors, params, nullptr, bb_param1, bb_param2, bb_param3, bb_param4, bb_param5,
              use_8bit_marks) {}

StdNand::StdNand(DEVPARMS* parms, const DEVPINS* pins, const DEVSECTORS* sectors, const StdNandParamsPins* params,
                 const NAND_OTP_Info* otp, u32 bb_param1, u32 bb_param2, u32 bb_param3, u32 bb_param4, u32 bb_param5,
                 bool use_8bit_marks)
    : StdNand(parms, pins, sectors, params, otp, nullptr, bb_param1, bb_param2, bb_param3, bb_param4, bb_param5,
              use_8bit_marks) {}

StdNand::StdNand(DEVPARMS* parms, const DEVPINS* pins, const DEVSECTORS* sectors, const StdNandParamsPins* params,
                 const NAND_OTP_Info* otp, const NandDieInfo* dies, u32 bb_param1, u32 bb_param2, u32 bb_param3,
                 u32 bb_param4, u32 bb_param5, bool use_8bit_marks)
    : FlashAlg64(parms, pins, sectors, ALGO_TYPE_STDNAND),
      m_pOtpInfo(otp),
      m_pDieInfo(dies),
      m_bUse8BitBadBlockMarking(use_8bit_marks) {
    // The 32-bit parameters widen to 64 bits here, so both full constructors can share
    // AdoptParams.
    AdoptParams(*params, {bb_param1, bb_param2, bb_param3, bb_param4, bb_param5});
    CtorInit();
    CheckAdapterPins();
}

// The base gets null for the sectors and works from the groups. The algorithm kind comes from the
// caller, while the other constructors fix it to ALGO_TYPE_STDNAND.
StdNand::StdNand(DEVPARMS* parms, const DEVPINS* pins, const DEVSECTORGROUPS* groups, const StdNandParamsPins* params,
                 const NAND_OTP_Info* otp, const NandDieInfo* dies, const DEVPARMS_64* parms64,
                 AlgorithmTypes::ALGO_TYPE_E kind, u64 bb_param1, u64 bb_param2, u64 bb_param3, u64 bb_param4,
                 u64 bb_param5, bool use_8bit_marks)
    : FlashAlg64(parms, pins, nullptr, kind, groups, parms64),
      m_pOtpInfo(otp),
      m_pDieInfo(dies),
      m_bUse8BitBadBlockMarking(use_8bit_marks) {
    AdoptParams(*params, {bb_param1, bb_param2, bb_param3, bb_param4, bb_param5});
    CtorInit();
    CheckAdapterPins();
}

// The owned members go after this body, in reverse order of declaration: the bus driver first,
// then the bad-block scheme.
StdNand::~StdNand() {
    os::dbgprintf("StdNand dtor\n");
}

// Scheme and driver are given back through their own DeleteObj and not by a plain delete. The
// owning pointer does not call this for null.
void StdNand::ObjDeleter::operator()(BadBlockMgr* scheme) const {
    BadBlockMgr::DeleteObj(scheme);
}

void StdNand::ObjDeleter::operator()(NANDHardwareAPI* driver) const {
    NANDHardwareAPI::DeleteObj(driver);
}

u32 StdNand::AlgoTypeGet() {
    // CtorInit adds a storage flag to the same member, so the kind has to be masked out.
    return m_AlgoType & kAlgoKindMask;
}

// A template because both record types carry these fields. The bus width comes from the device
// parameters instead, which the base class must hold by now.
template <typename Params>
void StdNand::AdoptGeometry(const Params& params) {
    m_AleStyle = params.AleStyle;
    m_DevBlocks = params.DevBlocks;
    m_NumBlocks = params.NumBlocks;
    m_BlkBadMax = params.BlkBadMax;
    m_PagesPerBlock = params.PagesPerBlock;
    m_PageMainSize = params.PageMainSize;
    m_SpareSize = params.SpareSize;
    m_read_timeout = params.ReadTimeout;
    m_ResetTimeout = params.ResetTimeout;
    m_DataWidth = m_pDevParms->DataWidth;
}

void StdNand::AdoptParams(const StdNandParamsPins& params, const std::array<u64, 5>& bb_params) {
    AdoptGeometry(params);
    m_SectorOffset = params.SectorOffset;
    m_WaitStates = params.WaitStates;
    m_pinCE = params.PinCE;
    m_pinWE = params.PinWE;
    m_pinRE = params.PinRE;
    m_pinALE = params.PinALE;
    m_pinCLE = params.PinCLE;
    m_pinSE = params.PinSE;
    m_BBTypeSettingName = params.BBTypeSettingName;
    // The order of the array is the order of the factory arguments; a scheme finds its parameters
    // by position.
    m_BBParam1 = bb_params[0];
    m_BBParam2 = bb_params[1];
    m_BBParam3 = bb_params[2];
    m_BBParam4 = bb_params[3];
    m_BBParam5 = bb_params[4];
}

void StdNand::CtorInit() {
    // The sixth byte of the spare area, which on a 16-bit bus lies in its third word.
    constexpr u8 kUsualMarkByte = 5;

    os::dbgprintf("StdNand CtorInit\n");
    // Marks the object as living in the aligned buffer, where CreateInModuleBuffer has placed it.
    m_AlgoType |= ALGO_TYPE_IN_ALIGNED_BUF;

    m_DataCompareMask = m_DataWidth == 8 ? nand::kCompareLowByte : nand::kCompareWord;
    // A position given by the device record wins over the usual ones. The cast keeps its low 8
    // bits, so a low byte of 0x02 means word 2 of the spare area.
    if ((m_pDevParms->BBMarkPos & kBBMarkPosGiven) != 0) {
        m_BadBlkmarkOffset = static_cast<u8>(m_pDevParms->BBMarkPos);
    } else if (m_DataWidth == 8) {
        m_BadBlkmarkOffset = kUsualMarkByte;
    } else if (m_bUse8BitBadBlockMarking) {
        // 5 / 2 gives word 2, which holds bytes 4 and 5. Without 8-bit marking a 16-bit device
        // keeps offset 0, the first spare word.
        m_BadBlkmarkOffset = kUsualMarkByte / 2;
    }

    m_bResetBeforeProgram = HasFlagB(flags_b::kResetBeforeProgram);
    m_bResetBeforeRead = HasFlagB(flags_b::kResetBeforeRead);
    m_bLegacyAdapter = adapter::IsLegacy(m_pDevParms->AdapterNo);
    // The sizes count bus words: 1024 + 32 make 1056 words, which are 2112 bytes on a 16-bit bus.
    // AdoptGeometry must have run, or both totals would be 0.
    m_PageTotalSize = m_PageMainSize + m_SpareSize;
    m_PageTotalBytes = m_PageTotalSize * BytesPerWord();
}

// Only this adapter ties the pin down; the others are accepted with whatever pin the record names.
void StdNand::CheckAdapterPins() {
    if (m_pDevParms->AdapterNo == adapter::kSeOnAdx9 && m_pinSE != PIN_ADX9) {
        RefuseRecords(ERR_DATA, "m_pinSE must be A9 on this adapter");
    }
}

// There is usually no host yet, and then the report returns.
void StdNand::RefuseRecords(ErrorAt at, const char* text) {
    // Cleared before the report, so that the factory finds the refusal once the report has
    // returned.
    m_bRecordsAccepted = false;
    LM_Phapi::ExceptionThrow(StdNandError(at), text);
}

}  // namespace nandgang
