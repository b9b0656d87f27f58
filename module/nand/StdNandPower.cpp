// The device cycle: power-up with the bad-block scan, the ID checks, and power-down with the scan repeated.
#include "nand/StdNandLoops.h"

namespace nandgang {
namespace {

constexpr u32 kPowerUpDelay = 10000;
constexpr u32 kPowerDownDelay = 1000;
constexpr u32 kSettleMilliseconds = 10;
constexpr int kSafetyIdReads = 256;
constexpr u8 kAllOperationsFirst = 0xFF;

}  // namespace

void StdNand::RequireInitialized() {
    if (!m_bInitialized) ExcErrorMsg(StdNandError(ERR_INTERNAL), "not intialized");
}

void StdNand::BeginOperation() {
    RequireInitialized();
    SwitchToDie(0, nullptr);
}

void StdNand::PowerUp() {
    os::dbgprintf("StdNand::PowerUp\n");
    RequireInitialized();
    SetUpPrePowerUp();

    const bool supply3_first = HasFlagC(flags_c::kSupply3First);
    if (supply3_first) Host().Supply3Set(m_pDevParms->Supply3Level, false);
    Host().Supply1Set(m_pDevParms->Supply1Level, false);
    if (!supply3_first) Host().Supply3Set(m_pDevParms->Supply3Level, false);
    Host().Supply2Set(m_pDevParms->Supply2Level, true);

    SetUpPostPowerUp();
}

void StdNand::SetUpPrePowerUp() {
    os::dbgprintf("StdNand::SetUpPrePowerUp\n");
    m_FirstOpFlags = kAllOperationsFirst;
    m_bReadDone = false;
    m_bMarksDue = false;
    m_bPagesLeftOut = false;
    m_DutsDisabledMask = 0;
    m_ChipECCState = kChipEccUnknown;
    std::ranges::fill(m_PrimaryBadBlockInfo_p, 0);
    std::ranges::fill(m_SecondaryBadBlockInfo_p, 0);

    SetUpFpga();
    if (Host().PinExists(m_pinSE)) Host().PinLevelSet(m_pinSE, PIN_LEVEL_LOW);
    SetWriteProtectPins(PIN_LEVEL_LOW);
}

void StdNand::SetUpPostPowerUp() {
    os::dbgprintf("StdNand::SetUpPostPowerUp\n");
    hw::CountingDelay(kPowerUpDelay);
    SwitchToDie(0, nullptr);
    SetWriteProtectPins(PIN_LEVEL_HIGH);
    Host().PowerStateSet(true);
    os::delay(kSettleMilliseconds);

    RequireReset();
    if (!m_bSafetyIDCheckOff) IDCheckLoop(kSafetyIdReads);
    if (BadBlockMemUpdate(m_PrimaryBadBlockInfo_p) != 0) {
        RaiseError(Host(), StdNandError(ERR_CONFIG), "Unknown error calling BadBlockMemUpdate");
    }
    AddSchemeBadBlocks();
    HandBadBlocksToScheme();
    RequireReset();
    PreProgVeriBlocksFlagRestore();
}

void StdNand::SetWriteProtectPins(PIN_LEVEL_E level) {
    Host().PinLevelSet(PIN_WP, level);
    if (m_pDevParms->AdapterNo != adapter::kWithoutAdx19) Host().PinLevelSet(PIN_ADX19, PIN_LEVEL_LOW);
    SetChipEnable(PIN_LEVEL_HIGH);
}

void StdNand::RequireReset() {
    if (ResetDevice() == Flow::Stop) RaiseError(Host(), StdNandError(ERR_CONFIG), "Unknown error calling ResetDie");
}

// The blocks that the scheme wants marked count as bad from now on, before any mark is written.
void StdNand::AddSchemeBadBlocks() {
    m_MarkBadResult = m_bb_mgr_p->GetBlocksToMarkBad(m_pNewBadCounts, m_pNewBadLists, m_pBBMarkPage, m_BBMarkPageCount);
    if (m_MarkBadResult == MARK_BAD_NONE) return;
    if (m_MarkBadResult == MARK_BAD_WRITE) ClaimOwnMarkedBlocks(m_PrimaryBadBlockInfo_p);

    if (!m_pSavedBadBlockInfo_p.empty()) RaiseError(Host(), StdNandError(ERR_CONFIG), "Memory Leak Detected");
    m_pSavedBadBlockInfo_p = HostArray<u8>(Host(), m_DevBlocks, 0, kNoHostMemory, StdNandError(ERR_CONFIG));
    std::ranges::copy(m_PrimaryBadBlockInfo_p, m_pSavedBadBlockInfo_p.begin());
    AddNewBadBlocksToTable(m_PrimaryBadBlockInfo_p);
}

void StdNand::HandBadBlocksToScheme() {
    m_bb_mgr_p->NewDevicesNotify();
    for (u32 block = 0; block < m_DevBlocks; ++block) {
        const u8 duts = m_PrimaryBadBlockInfo_p[block];
        if (duts != 0 && m_bb_mgr_p->ReportBadBlock(duts, block) != 0) {
            RaiseError(Host(), StdNandError(ERR_CONFIG), "Unknown error calling ReportBadBlock");
        }
    }
    m_bb_mgr_p->ReportBackBadBlock(m_PrimaryBadBlockInfo_p);
    m_bb_mgr_p->PostBadBlockInfo();
    if (m_bb_mgr_p->BadBlocksReadNotify() != 0) {
        RaiseError(Host(), StdNandError(ERR_CONFIG), "unexpected number or position of bad blocks see eventlog");
    }
}

void StdNand::SendReadId() {
    const int times = HasFlagC(flags_c::kRepeatCommandAtPoll) ? 2 : 1;
    for (int sent = 0; sent < times; ++sent) {
        m_pNandApi->WriteCommand(nand::kReadId);
        m_pNandApi->WriteAddress(0);
    }
}

u8 StdNand::CompareIdByte(u16 expected) {
    SetCompare(expected, m_DataCompareMask);
    return static_cast<u8>(m_pNandApi->ReadGang());
}

// The device byte is looked at only when every maker byte is right.
StdNand::IdMismatch StdNand::CompareId() {
    for (const u16 expected : {m_pDevParms->MfgId, m_pDevParms->DevId}) {
        if (const u8 duts = CompareIdByte(expected); duts != 0) return {duts, expected};
    }
    return {};
}

void StdNand::PostIdFailure(Message text, u8 duts) {
    for (u32 socket = 1; socket <= kDutCount; ++socket) {
        if (HasDut(duts, DutOfSocket(socket))) text.Append("%u, ", socket);
    }
    Host().EvtLogPost(text.Text());
}

bool StdNand::IDCheck() {
    os::dbgprintf("StdNand::IDCheck()\n");
    BeginOperation();
    Flow flow = Flow::GoOn;
    for (u32 die = 0; die < DieCount() && flow == Flow::GoOn; ++die) {
        SwitchToDie(die, nullptr);
        flow = CheckDieId();
    }
    return ResetDevice() == Flow::GoOn && flow == Flow::GoOn;
}

StdNand::Flow StdNand::CheckDieId() {
    SetChipEnable(PIN_LEVEL_LOW);
    SendReadId();
    for (const u16 expected : {m_pDevParms->MfgId, m_pDevParms->DevId}) {
        if (ReportFailure(ID_CHECK, CompareIdByte(expected), 0, expected) == Flow::Stop) return Flow::Stop;
    }
    return Flow::GoOn;
}

// Finds bad contacts before the scan relies on them. The data lines are charged to all ones and all zeros in turn,
// so that an open line cannot hold the right value twice.
bool StdNand::IDCheckLoop(int count) {
    PostEvent(Host(), "StdNand::IDCheckLoop: count = %d", count);
    SwitchToDie(0, nullptr);
    bool ok = true;
    for (u32 die = 0; die < DieCount() && ok; ++die) {
        SwitchToDie(die, nullptr);
        for (int round = 0; round < count && ok; ++round) {
            SetChipEnable(PIN_LEVEL_LOW);
            SendReadId();
            m_pNandApi->SetDataPins(round % 2 == 0 ? nand::kErasedWord : 0, true);
            if (const IdMismatch mismatch = CompareId(); mismatch.duts != 0) {
                ok = ReportFailure(ID_CHECK, mismatch.duts, 0, mismatch.expected) == Flow::GoOn;
                PostIdFailure(Message("StdNand::IDCheckLoop(): failed on socket(s): "), mismatch.duts);
            }
            if (HasFlagB(flags_b::kResetAfterIdRead) && ResetDie() == Flow::Stop) ok = false;
            SetChipEnable(PIN_LEVEL_HIGH);
        }
    }
    return ResetDevice() == Flow::GoOn && ok;
}

void StdNand::PowerDown() {
    os::dbgprintf("StdNand::PowerDown()\n");
    // The devices must be safe to take out, even when the scan ends with an error.
    try {
        if (m_bInitialized) CheckBadBlocksUnchanged();
    } catch (...) {
        CloseDeviceCycle();
        throw;
    }
    CloseDeviceCycle();
}

// Fails a device whose marks no longer read as they did at power-up: the job wrote over one, or a contact is bad.
void StdNand::CheckBadBlocksUnchanged() {
    SwitchToDie(0, nullptr);
    static_cast<void>(ResetDevice());
    if (!m_bCheckBBMarkInDataFile || Host().SysEvtChk() != 0) return;
    if (BadBlockMemUpdate(m_SecondaryBadBlockInfo_p, ScanFor::PowerDownCheck) != 0) return;

    // The marks are due after a program or a verify, unless a read has made the device's contents the image.
    const bool marks_unwritten =
        m_MarkBadResult == MARK_BAD_RECORD_ONLY || (m_MarkBadResult == MARK_BAD_WRITE && (m_bReadDone || !m_bMarksDue));
    if (marks_unwritten) AddNewBadBlocksToTable(m_SecondaryBadBlockInfo_p);

    const u8 active = ActiveDuts();
    u32 changed = 0;
    for (u32 block = 0; block < m_DevBlocks; ++block) {
        const u8 before = m_PrimaryBadBlockInfo_p[block];
        const u8 now = m_SecondaryBadBlockInfo_p[block];
        const u32 differing = (before ^ now) & active;
        if (differing == 0) continue;
        PostEvent(Host(), "Inconsistent Bad Block Info: Block %u was 0x%X, now it's 0x%X\n", block, before, now);
        changed |= differing;
    }
    static_cast<void>(ReportFailure(READ, changed, 0, 0));
}

void StdNand::CloseDeviceCycle() {
    if (m_bInitialized) {
        std::ranges::fill(m_PrimaryBadBlockInfo_p, 0);
        std::ranges::fill(m_SecondaryBadBlockInfo_p, 0);
        m_pSavedBadBlockInfo_p = {};
        std::ranges::fill(m_pBBMarkPage, kErasedByte);
        m_bb_mgr_p->CleanUpGetBlocksToMarkBad(m_pNewBadCounts, m_pNewBadLists);
        m_pNewBadCounts = {};
        m_pNewBadLists = {};
        SetChipEnable(PIN_LEVEL_HIGH);
    }
    SwitchSuppliesOff();
}

void StdNand::SwitchSuppliesOff() {
    Host().PinLevelSet(PIN_WP, PIN_LEVEL_LOW);
    hw::CountingDelay(kPowerDownDelay);
    Host().PowerStateSet(false);
    Host().Supply1Set(0, false);
    Host().Supply2Set(0, false);
    Host().Supply3Set(0, true);
}

}  // namespace nandgang
