// Initialize: the job's settings, the bus driver, the scheme and the tables. A second call keeps what exists and
// reads the settings again.
#include "nand/StdNandLoops.h"

namespace nandgang {
namespace {

constexpr const char* strSFVerfiyLevel = "Verify Level";
// The limit itself is allowed: ReadJobSettings accepts 16 and raises an error at 17.
constexpr u32 kMaxErrorBits = 16;
constexpr u32 kUnusedStringParam = 19;

// 0 for a level that does not exist.
constexpr u8 PageStepOfLevel(u32 percent) {
    // The step is 1 for level 100, 2 for 50, 4 for 25 and 10 for 10. ReadVerifySettings uses this
    // function twice, first as the validity test, where 0 counts as false, and then for the step
    // itself.
    const bool exists = percent == 10 || percent == 25 || percent == 50 || percent == 100;
    return static_cast<u8>(exists ? 100 / percent : 0);
}

}  // namespace

// The order matters. The driver must exist before SetUpFpga uses it, and the busy poll delay must
// be read before it is handed to the engine. The mark settings come before the scheme, which takes
// the bad block limit from them and may replace the mark offset. The scan settings and the log ask
// the scheme, so they follow it.
void StdNand::Initialize() {
    // Dropped first and set again as the last step, so it is true only after a complete pass.
    m_bInitialized = false;
    os::dbgprintf("*******StdNand was built at %s*******************\n", __TIME__);
    AllocateBadBlockTables();
    QXAlgorithm::Initialize();
    CreateDriver();
    ReadMarkSettings();
    m_uSdelayBusyPoll = m_pDevParms->PollDelayMicroseconds();
    os::dbgprintf("m_uSdelayBusyPoll = #%u(uS)\n", m_uSdelayBusyPoll);
    SetUpFpga();
    CreateScheme();

    Host().StringParamGet(kUnusedStringParam);
    ReadJobSettings();
    for (u32 dut : kDuts) {
        // The readback registers are numbered in DUT order, so DUT 2 has the register
        // DUT_READBACK_REG + 2.
        m_pReadbackReg[dut] = hw::RegisterAt<u16>(hw::AddressOf(Host().FPGARegAddrGet(fpga::DUT_READBACK_REG + dut)));
    }
    m_ReadyBit = m_pDevParms->ReadyBit();
    if (HasFlagA(flags_a::kOwnReadyBit)) os::dbgprintf("Ready Bit status is 0x%X\n", m_ReadyBit);
    ReadVerifySettings();
    // Unlike the bad block tables, this page is made anew on each call, so nothing written into it
    // for an earlier job remains.
    m_pBBMarkPage = HostArray<u8>(Host(), m_PageTotalBytes, kErasedByte, "No enough memory m_pBBMarkPage",
                                  StdNandError(ERR_CONFIG));
    ReadFreePageSettings();
    ReadScanSettings();
    SetUpDies();
    LogConfiguration();
    if (const u32 count = ReservePreProgTable(); count > 0) {
        os::dbgprintf("#%u blocks needs to be pre-programmed!\n", count);
    }

    // By this format, block 5, page 3 reads 0x5003.
    PostEvent(Host(), "While an addressed error report, The address is formatted as:\n");
    PostEvent(Host(), "BITS[31~12] == block index, BITS[11 ~ 0] == page index with in the block\n");
    m_bSafetyIDCheckOff = SettingOr("forcely close safety ID check", 0) != 0;
    if (m_bSafetyIDCheckOff) {
        // clang-format off
        PostEvent(Host(), "safety ID check(what is designed to make sure the chip is properly working while detect BB) had been forcely closed, NOT recommend!\n");
        // clang-format on
    }
    m_bInitialized = true;
}

bool StdNand::ReadSetting(const char* name, u32& value) {
    return Host().SFValueGet(name, &value);
}

// The fallback doubles as the output variable, which relies on the host leaving it alone when the
// job lacks the setting.
u32 StdNand::SettingOr(const char* name, u32 fallback) {
    ReadSetting(name, fallback);
    return fallback;
}

// One byte per device block, starting at 0, which marks no DUT. A table that exists is left as it
// is, so a second Initialize does not lose the marks recorded in it.
void StdNand::AllocateBadBlockTables() {
    const auto allocate = [this](HostArray<u8>& table, const char* text) {
        if (table.empty()) table = HostArray<u8>(Host(), m_DevBlocks, 0, text, StdNandError(ERR_CONFIG));
    };
    allocate(m_PrimaryBadBlockInfo_p, "No enough memory m_PrimaryBadBlockInfo_p");
    allocate(m_SecondaryBadBlockInfo_p, "No enough memory m_SecondaryBadBlockInfo_p");
}

void StdNand::CreateDriver() {
    // The object is created once, but its own Initialize runs on each call, and a nonzero return
    // from that is a failure. The null test must stay first in the second condition, since
    // CreateObj may have given nothing.
    if (m_pNandApi == nullptr) m_pNandApi.reset(NANDHardwareAPI::CreateObj());
    if (m_pNandApi == nullptr || m_pNandApi->Initialize(m_pFlashProgAPI, m_bLegacyAdapter)) {
        RaiseError(Host(), StdNandError(ERR_DATA), "NandAPI initialize failed");
    }
}

// Values out of range are ignored.
void StdNand::ReadMarkSettings() {
    constexpr u32 kNoMask = 0xFFFF;

    // One variable serves all three reads, so each use must stay behind the && that tests its own
    // read. Otherwise a missing setting would take the value of the one before.
    u32 value = 0;
    if (ReadSetting("BB: max allowed", value) && value < m_DevBlocks) m_BlkBadMax = value;
    if (ReadSetting("BB: mark position", value) && value < m_SpareSize) {
        m_BadBlkmarkOffset = static_cast<u8>(value);
        if (UsesDefaultMark(m_PageMainSize)) MoveDefaultMark(m_BadBlkmarkOffset);
    }

    // The mask has 16 bits, and one that ignores them all is no mask: it would make every block good.
    m_BBMarkCompMask = m_DataCompareMask;
    // The test is made on the low 16 bits: 0xFF00 is taken, while 0xFFFF and 0x1FFFF both count as
    // no mask.
    const bool masks = ReadSetting("BB: mark mask", value) && static_cast<u16>(value) != kNoMask;
    if (masks && m_DataWidth > 8 && !m_bUse8BitBadBlockMarking) {
        m_BBMarkCompMask = static_cast<u16>(value);
        if (UsesDefaultMark(m_PageMainSize)) MaskDefaultMark(m_BBMarkCompMask);
    }
    os::dbgprintf("m_BlkBadMax = #%u, m_BadBlkmarkOffset = #%d, m_BBMarkCompMask = 0x%X\n", m_BlkBadMax,
                  m_BadBlkmarkOffset, m_BBMarkCompMask);
}

void StdNand::SetUpFpga() {
    // The engine's parameters are set only where the engine is installed; the pins are needed on
    // both paths.
    if (m_pNandApi->SpeedUpInstalled()) {
        NAND_API_PARMS parms;
        InitAPIParams(&parms);
        m_pNandApi->SetFPGADefaults();
        m_pNandApi->SM_InitNandParameters(&parms);
    }
    m_pNandApi->InitPins(m_pinCE, m_pinWE, m_pinRE, m_pinALE, m_pinCLE);
}

void StdNand::InitAPIParams(NAND_API_PARMS* out) {
    // The engine is told how many address cycles to send, so a count of 0 is refused here, before
    // any parameter is filled in.
    if (AddressCycleCount() == 0) RaiseError(Host(), StdNandError(ERR_DATA), "m_AleStyle invalid");
    *out = {.PageSize = m_PageTotalSize,
            .NumAddrBytes = AddressCycleCount(),
            .DataWidth = m_DataWidth,
            .WaitStates = m_WaitStates,
            .TwoByteReadCmd = HasFlagA(flags_a::kTwoCycleRead),
            .uSdelayBusyPoll = m_uSdelayBusyPoll};
}

// The scheme is built once and kept. When Construct gives nothing, m_bInitOK is not set and the
// error at the end is raised; on a later call the flag is still true from the first.
void StdNand::CreateScheme() {
    BadBlockMgr::GetAllBBSchemes(Host());
    if (m_bb_mgr_p == nullptr) {
        const BadBlockMgr::BB_SCHEME_PARAMS params{.dev_blocks = m_DevBlocks,
                                                   .img_blocks = m_NumBlocks,
                                                   .pages_per_block = m_PagesPerBlock,
                                                   .max_bad_blocks = m_BlkBadMax,
                                                   .page_size = m_PageMainSize,
                                                   .spare_size = m_SpareSize,
                                                   .api_p = m_pFlashProgAPI,
                                                   .word_bits = m_DataWidth,
                                                   .die_area_start = static_cast<u32>(m_BBParam1),
                                                   .die_image_start = static_cast<u32>(m_BBParam2),
                                                   .die_area_end = static_cast<u32>(m_BBParam3),
                                                   .die_image_end = static_cast<u32>(m_BBParam4),
                                                   .dev_user_size = static_cast<u32>(m_BBParam5)};
        m_bb_mgr_p.reset(BadBlockMgr::Construct(&params, m_BBTypeSettingName));
        if (m_bb_mgr_p != nullptr) {
            // The scheme gets a pointer to this object for its mark checks, and gets it before its
            // own Initialize runs.
            m_bb_mgr_p->UseMarkCheck(this);
            const u32 mark_offset = m_bb_mgr_p->GetBadBlockMarkOffset();
            // A nonzero offset from the scheme overrides the one that ReadMarkSettings left; 0
            // means that the scheme has no say.
            if (mark_offset != 0) m_BadBlkmarkOffset = static_cast<u8>(mark_offset);
            m_bb_mgr_p->Initialize();
            m_bb_mgr_p->NewImageDataNotify();
            m_bInitOK = true;
        }
    }
    if (!m_bInitOK) RaiseError(Host(), StdNandError(ERR_CONFIG), "Initialization failed");
}

void StdNand::ReadJobSettings() {
    m_bCheckBBMarkInDataFile = SettingOr("Check BB Marker In DataFile", 1) != 0;

    // Cleared first, so a job without the setting allows no wrong bits, whatever the job before it
    // allowed. The value also steers the engine: only at 0 may it compare while programming. At 15
    // or 16 the allowance reaches the ceiling of the engine's counts, so UncountedDuts can ask for
    // a page to be compared again cycle by cycle.
    m_ErrBitsAllowed = 0;
    if (ReadSetting("Error bits allowed in one page", m_ErrBitsAllowed)) {
        PostEvent(Host(), "Error bits allowed in one page=%u", m_ErrBitsAllowed);
    }
    if (m_ErrBitsAllowed > kMaxErrorBits) {
        RaiseError(Host(), StdNandError(ERR_CONFIG), "Error bits allowed in one page exceeds maximum of 16");
    }

    m_bForceOtpBlankCheck = SettingOr("Force OTP Blank Check", 0) != 0;
    if (m_bForceOtpBlankCheck) os::dbgprintf("Force OTP Blank Check Enabled \n");

    // EraseFullDevice spares marked blocks unless this is kSchemeNone, so a job that does not name
    // a scheme keeps them spared.
    m_BBHandlingType = SettingOr(kSchemeSetting, 1);
    if (m_BBHandlingType == kSchemeNone) {
        os::dbgprintf("Erase Bad Blocks will be allowed in EraseFullDevice as None BBM selected.\n");
    }

    m_bFill00InitialBB = SettingOr("Fill00 to Initial BB", 0) != 0;
    if (m_bFill00InitialBB) {
        os::dbgprintf("For intial bad blocks, Fill main area of the pages which exist BB mark to 0x00\n");
    }
}

void StdNand::ReadVerifySettings() {
    // `value` comes in as the default and is overwritten when the job has the setting. The default
    // passes through the same check, so it must be valid itself.
    const auto read_logged = [this](const char* name, u32 value, auto is_valid) {
        if (ReadSetting(name, value)) PostEvent(Host(), "%s=%u", name, value);
        if (!is_valid(value)) RaiseError(Host(), StdNandError(ERR_CONFIG), "Unexpected setting for %s", name);
        return value;
    };
    m_bVerifyAfterProg = read_logged(strSFVerfiyAfterProg, 0, [](u32 value) { return value <= 1; }) != 0;
    // A level of 25 stores a step of 4, while 30 makes PageStepOfLevel return 0 and raises the
    // error.
    m_VerifyPageStep = PageStepOfLevel(read_logged(strSFVerfiyLevel, 100, PageStepOfLevel));
}

void StdNand::ReadFreePageSettings() {
    // The two settings are read independently. As their log texts put it, the first concerns blank
    // pages anywhere in a block and the second only the blank run at its end. With data in pages 0
    // and 2 of a block, page 1 falls under the first alone.
    m_bSkipFreePages = SettingOr("Skip Free Pages", 0) != 0;
    m_bSkipLastFreeSpace = SettingOr("Skip Last Free Space", 0) != 0;
    if (m_bSkipFreePages) {
        os::dbgprintf("Within a block, Free Pages which is filled with all 0xFF will skip programming\n");
    }
    if (m_bSkipLastFreeSpace) {
        os::dbgprintf(
            "Within a block, The last Free spaces which all pages are filled with all 0xFF will skip programming\n");
    }
}

void StdNand::ReadScanSettings() {
    // Set before the early return, so that a second call with detection off drops a style taken
    // from the scheme earlier.
    m_BBMarkStyle = BBMARK_DEFAULT;
    m_BBDetection = SettingOr("bad block detection", 0);
    if (m_BBDetection == 0) return;

    m_BBMarkStyle = m_bb_mgr_p->BB_QueryStyle();
    PostEvent(Host(), "WARNNING! Use BBM specified BB mark style, this should normally only be for RE-PROGRAMMING!\n");
    PostEvent(Host(), "Please NOT put on programmed chips and blank chips together!\n");
    // The switch is also the check: a style that it does not list raises an error instead of
    // reaching the scan.
    switch (m_BBMarkStyle) {
        case BBMARK_DEFAULT: PostEvent(Host(), "BBM Use BBMARK_DEFAULT BB mark style\n"); break;
        case BBMARK_PAGECHECK: PostEvent(Host(), "BBM Use BBMARK_PAGECHECK BB mark style\n"); break;
        case BBMARK_TABLE: PostEvent(Host(), "BBM Use BBMARK_TABLE BB mark style\n"); break;
        default: RaiseError(Host(), StdNandError(ERR_CONFIG), "Error: Unknown BB MARK STYLE");
    }
}

void StdNand::SetUpDies() {
    // A die table that is already there, supplied or left by an earlier call, is kept.
    if (m_pDieInfo != nullptr) return;
    if (DieCount() > 1) RaiseError(Host(), StdNandError(ERR_CONFIG), "Error: No die info while die numbers > 1");
    // The last block is inclusive, as BlockNumTranslate expects: 1024 blocks give 0 to 1023. The
    // table pointer then refers to a member of this object and is valid only as long as the object
    // lives.
    m_OnlyDie = {
        .DieDevId = m_pDevParms->DevId, .DieCEPin = m_pinCE, .DieFirstBlock = 0, .DieLastBlock = m_DevBlocks - 1};
    m_pDieInfo = &m_OnlyDie;
}

void StdNand::LogConfiguration() {
    os::dbgprintf("bad block detection is #%u\n", m_BBDetection);
    os::dbgprintf("StdNand::Initialize DieNumber = #%u\n", DieCount());
    if (HasFlagC(flags_c::SUBTRACT_STARTBLK)) os::dbgprintf("SUBTRACT_STARTBLK for die block translate = true\n");
    if (HasFlagC(flags_c::kNoSpeedUp)) os::dbgprintf("Force KV8 to use std mode\n");
    // Only logged; the job goes on with such a page size.
    if (m_PageTotalBytes % 4 != 0) os::dbgprintf("Warnning, pagesize = #%uB not 4bytes aligned!\n", m_PageTotalBytes);
    if (m_bb_mgr_p->BBMDisturbBlankCheck()) {
        os::dbgprintf(
            "BBMDisturbBlankCheck return true, Please note it might not work properly while multi-die supportted!\n");
    }
}

}  // namespace nandgang
