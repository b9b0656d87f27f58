// Program, cycle by cycle. The status of a page is read only when the next one is ready to be sent, so that the
// scheme prepares data while the devices program; a failure therefore carries the address of the page after it.
#include "nand/StdNandLoops.h"

namespace nandgang {
namespace {

// The one scheme whose target wants a mark in every page of a bad block.
constexpr u32 kSchemeWithSpareMarks = 88;

}  // namespace

ALG_RESULT_E StdNand::Program(ImagePageInfo& info) {
    BeginOperation();
    if (m_bb_mgr_p->WritingImageNotify() != 0) return ALG_PROGRAM_FAIL;
    m_bMarksDue = true;
    const bool first_call = (m_FirstOpFlags & kFirstProgram) != 0;
    if (first_call && m_MarkBadResult == MARK_BAD_WRITE) WriteNewBadBlocks();
    if (ResetDevice() == Flow::Stop) return ALG_PROGRAM_FAIL;
    SetChipEnable(PIN_LEVEL_LOW);

    ALG_RESULT_E result = first_call ? PrepareFirstProgram() : ALG_PASS;
    if (result != ALG_PASS) return result;

    result = UsesEngine() ? Program_SM(info) : Program_Std(info);
    if (result == ALG_PASS && m_pOtpInfo != nullptr) result = ProgramOTP(info);
    if (result == ALG_PASS) result = ResetAfter(result, ALG_PROGRAM_FAIL);
    m_FirstOpFlags &= static_cast<u8>(~kFirstProgram);
    return result;
}

ALG_RESULT_E StdNand::PrepareFirstProgram() {
    if (FillsBadBlocks()) FillBadBlock();
    if (SettingOr(kSchemeSetting, kSchemeNone) == kSchemeWithSpareMarks) MarkBadBlock();
    return PreProgVeriBlocks();
}

ALG_RESULT_E StdNand::Program_Std(ImagePageInfo& info) {
    os::dbgprintf("StdNand::Program() blk %u to %u\n", info.first_block, info.first_block + info.num_blocks - 1);
    ALG_RESULT_E result = ResetAfter(ALG_PASS, ALG_PROGRAM_FAIL);
    SetChipEnable(PIN_LEVEL_LOW);
    m_bStdProgramDone = false;

    if (result == ALG_PASS) result = ProgramBlocks(info, m_SectorOffset, &StdNand::ProgramBlock_Std);
    result = ResetAfter(result, ALG_PROGRAM_FAIL);
    m_bStdProgramDone = result == ALG_PASS;
    return result;
}

ALG_RESULT_E StdNand::ProgramBlocks(ImagePageInfo& info, u32 sector_offset, BlockHook program_block) {
    const BlockRange range = RangeOf(info, m_bb_mgr_p->NumBlocksProgGet());
    const ALG_RESULT_E result = ForEachSelectedBlock(range, PROGRAM_LIST, sector_offset, [&](u32 blk) {
        const BlockPlace place = Locate(blk);
        if (DismissUnplaced(info, blk, place) != ALG_PASS) return ALG_PROGRAM_FAIL;
        return FailureAs(ALG_PROGRAM_FAIL,
                         ForEachDieOf(place, [&] { return (this->*program_block)(info, blk, place.die_blk); }));
    });
    return result == ALG_PASS ? ProgStatusCheck() : result;
}

// Before sockets sit a block out, they must finish their last page, and have no data in this block.
ALG_RESULT_E StdNand::DismissUnplaced(ImagePageInfo& info, u32 blk, const BlockPlace& place) {
    if (place.unplaced == 0) return ALG_PASS;
    if (GetProgResult(blk, place.die_blk, 0) != ALG_PASS) return ALG_PROGRAM_FAIL;
    const Flow flow = FailUnplacedData(PROGRAM, info, blk, place.unplaced & ActiveDuts());
    return flow == Flow::GoOn ? ALG_PASS : ALG_PROGRAM_FAIL;
}

ALG_RESULT_E StdNand::ProgramBlock_Std(ImagePageInfo& info, u32 blk, const PhysBlocks& die_blk) {
    SetChipECC(static_cast<u8>(m_bb_mgr_p->QueryExpOnChipECCState(blk)));
    const ALG_RESULT_E result = ForEachPageToProgram(info, blk, [&](const SchemePage& page) {
        if (GetProgResult(blk, die_blk, page.number) != ALG_PASS) return ALG_PROGRAM_FAIL;
        if (SendPage(blk, die_blk, page) == Flow::Stop) return ALG_FAIL;
        return HasFlagA(flags_a::kStatusAfterEachPage) ? GetProgResult(blk, die_blk, page.number) : ALG_PASS;
    });

    // The next block may lie on another die, whose status says nothing about this one.
    return result == ALG_PASS && DieCount() > 1 ? GetProgResult(blk, die_blk, m_PagesPerBlock) : result;
}

// Leaves the sockets that have data programming it, and all sockets on.
StdNand::Flow StdNand::SendPage(u32 blk, const PhysBlocks& die_blk, const SchemePage& page) {
    const SocketScope sockets(*this, page.duts);
    if (sockets.IsEmpty()) return Flow::GoOn;
    if (BlkAddSet(nand::kProgram, false, blk, die_blk, page.number, m_pDevParms->ProgTimeout) == Flow::Stop) {
        return Flow::Stop;
    }

    if (page.IsShared()) {
        PageProgramGang(page.data[0]);
    } else {
        for (u32 word = 0; word < page.words; ++word) m_pNandApi->DataWriteSet(WordsAt(page.data, word));
    }
    ConfirmProgram();
    return Flow::GoOn;
}

// The result of the page programmed last, from whoever programmed it. `blk` and `page` only name the failure.
ALG_RESULT_E StdNand::GetProgResult(u32 blk, const PhysBlocks& /*die_blk*/, u32 page) {
    ExpectGoodStatus();
    u8 failed = 0;
    if (m_bEngineDrivesBus) {
        failed = OfActiveDuts(m_pNandApi->SM_ProgData_GetResult());
    } else {
        if (m_uSdelayBusyPoll != 0) hw::CountingDelay(m_uSdelayBusyPoll * kCommandDelay);
        failed = PollStatus(m_pDevParms->ProgTimeout);
    }
    if (failed == 0) return ALG_PASS;

    os::dbgprintf("Program fail, log_blk %u, page %u\n", blk, page);
    const Flow flow = ReportFailure(PROGRAM, failed, DeviceAddrCompute(blk, page), CompareValue());
    return flow == Flow::GoOn ? ALG_PASS : ALG_PROGRAM_FAIL;
}

ALG_RESULT_E StdNand::ProgStatusCheck() {
    ExpectGoodStatus();
    const u8 failed = PollStatus(m_pDevParms->ProgTimeout);
    return ReportFailure(PROGRAM, failed, 0, CompareValue()) == Flow::GoOn ? ALG_PASS : ALG_PROGRAM_FAIL;
}

// The first page from which on the job skips the block's free pages. Nothing is remembered from pass to pass,
// since a read changes the image and a scheme's pages follow the devices.
u32 StdNand::CheckBlockFreePages(ImagePageInfo& info, u32 blk) {
    if (m_bSkipFreePages) return 0;
    if (!m_bSkipLastFreeSpace) return m_PagesPerBlock;

    u32 free_space = 0;
    for (u32 page = 0; page < m_PagesPerBlock; ++page) {
        if (!FetchPage(info, blk, page).IsFree()) free_space = page + 1;
    }
    return free_space;
}

}  // namespace nandgang
