// Blank check, cycle by cycle: whole pages of every block that the job will program.
#include "nand/StdNandLoops.h"

namespace nandgang {

ALG_RESULT_E StdNand::BlankCheck() {
    BeginOperation();
    ALG_RESULT_E result = UsesEngine() ? BlankCheck_SM() : BlankCheck_Std();
    if (result == ALG_PASS && m_pOtpInfo != nullptr) result = BlankCheckOTP();
    return result == ALG_PASS ? ResetAfter(result, ALG_BLANKCHECK_FAIL) : result;
}

ALG_RESULT_E StdNand::BlankCheck_Std() {
    os::dbgprintf("StdNand::BlankCheck_Std()\n");
    SwitchToDie(0, nullptr);
    SetChipEnable(PIN_LEVEL_LOW);
    return ForEachBlockToBlankCheck(m_SectorOffset, [this](u32 blk, const PhysBlocks& die_blk) {
        for (u32 page = 0; page < m_PagesPerBlock; ++page) {
            if (OpenPage(blk, die_blk, page, ReadUse::Check) == Flow::Stop) return ALG_FAIL;
            if (CheckWordsErased(DeviceAddrCompute(blk, page), m_PageTotalSize) != ALG_PASS) return ALG_BLANKCHECK_FAIL;
        }
        return ALG_PASS;
    });
}

// A scheme that leaves some blocks alone says so by having no data for their first page.
u8 StdNand::DutsToBlankCheck(BlockRecord& record, u32 blk) {
    const ServedPage page = m_bb_mgr_p->PageDataGet(blk, 0, record.InfoFor(blk));
    return CheckDutlife(page.mode, page.data) & kAllDuts;
}

ALG_RESULT_E StdNand::CheckWordsErased(u32 address, u32 words) {
    SetCompare(nand::kErasedWord, m_DataCompareMask);
    for (u32 word = 0; word < words; ++word) {
        const u16 not_erased = m_pNandApi->ReadGang();
        if (not_erased != 0 && ReportFailure(BLANK_CHECK, not_erased, address, nand::kErasedWord) == Flow::Stop) {
            return ALG_BLANKCHECK_FAIL;
        }
    }
    return ALG_PASS;
}

}  // namespace nandgang
