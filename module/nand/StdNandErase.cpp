// Erase: the whole device but for each socket's bad blocks, or only the blocks onto which the scheme maps the image.
#include "nand/StdNandLoops.h"

namespace nandgang {

ALG_RESULT_E StdNand::Erase() {
    BeginOperation();
    return HasFlagC(flags_c::kEraseSchemeBlocksOnly) ? EraseUsingBBM() : EraseFullDevice();
}

ALG_RESULT_E StdNand::EraseFullDevice() {
    os::dbgprintf("StdNand::EraseFullDevice()\n");
    const u32 image_blocks = m_bb_mgr_p->NumBlocksProgGet();
    SetChipEnable(PIN_LEVEL_HIGH);

    const ALG_RESULT_E result = FinishErase(ForEachDeviceBlock([&](u32 blk, const PhysBlocks& die_blk) {
        // The host's selection covers the image; what lies beyond it is the scheme's.
        if (blk < image_blocks && !Host().SectorFlagGet(ERASE_LIST, blk + m_SectorOffset)) return ALG_PASS;
        if (Host().SysEvtChk() != 0) return ALG_ABORTED;

        // Erasing a bad block would destroy its factory mark. A block that the scheme marks itself has none yet, or
        // is the scheme's own from an earlier job, and the first program marks it again.
        const u32 spared = m_BBHandlingType == kSchemeNone ? 0 : MarkedBadDuts(blk);
        const SocketScope sockets(*this, ~spared);
        if (sockets.IsEmpty()) return ALG_PASS;
        return FailureAs(ALG_ERASE_FAIL, EraseBlock(blk, die_blk, {blk, blk, blk, blk}));
    }));
    SwitchToDie(0, nullptr);
    return result;
}

// The DUTs on which the scan found the block marked, less the marks that the scheme claimed for its own.
u8 StdNand::MarkedBadDuts(u32 blk) const {
    return m_pSavedBadBlockInfo_p.empty() ? m_PrimaryBadBlockInfo_p[blk] : m_pSavedBadBlockInfo_p[blk];
}

ALG_RESULT_E StdNand::EraseUsingBBM() {
    os::dbgprintf("StdNand::EraseUsingBBM()\n");
    SetChipEnable(PIN_LEVEL_LOW);
    const BlockRange range{0, m_bb_mgr_p->NumBlocksProgGet()};
    return FinishErase(ForEachSelectedBlock(range, ERASE_LIST, m_SectorOffset, [this](u32 blk) {
        const BlockPlace place = Locate(blk);
        return FailureAs(ALG_ERASE_FAIL,
                         ForEachDieOf(place, [&] { return EraseBlock(blk, place.die_blk, place.phys); }));
    }));
}

ALG_RESULT_E StdNand::FinishErase(ALG_RESULT_E result) {
    return HasFlagB(flags_b::kResetOnceAfterErase) ? ResetAfter(result, ALG_ERASE_FAIL) : result;
}

StdNand::Flow StdNand::StartErase(u32 blk, const PhysBlocks& die_blk) {
    const Flow flow = BlkAddSet(nand::kErase, false, blk, die_blk, 0, m_read_timeout, AddressForm::RowOnly);
    if (flow == Flow::GoOn) m_pNandApi->WriteCommand(nand::kEraseConfirm);
    return flow;
}

// The DUTs that have failed, or are still busy when the time is up.
u16 StdNand::AwaitErase() {
    constexpr u32 kErasePollDelay = 100;

    hw::CountingDelay(kCommandDelay);
    m_pNandApi->WriteCommand(nand::kReadStatus);
    ExpectGoodStatus();
    u16 failed = 0;
    for (u32 poll = 0; poll < m_pDevParms->EraseTimeout; ++poll) {
        failed = m_pNandApi->ReadGang();
        if (failed == 0) break;
        hw::CountingDelay(kErasePollDelay);
    }
    return failed;
}

ALG_RESULT_E StdNand::EraseBlock(u32 blk, const PhysBlocks& die_blk, const PhysBlocks& /*phys*/) {
    PulseChipEnable();
    if (StartErase(blk, die_blk) == Flow::Stop) return ALG_ERASE_FAIL;

    if (const u16 failed = AwaitErase(); failed != 0) {
        // clang-format off
        os::dbgprintf("StdNand::EraseBlock(): Erase fail on logblock = #%u, die blocks num: DUT1=#%u, DUT2=#%u, DUT3=#%u, DUT4=#%u\n",
                      blk, die_blk[0], die_blk[1], die_blk[2], die_blk[3]);
        // clang-format on
        if (ReportFailure(ERASE, failed, DeviceAddrCompute(blk, 0), CompareValue()) == Flow::Stop)
            return ALG_ERASE_FAIL;
    }
    if (HasFlagB(flags_b::kResetOnceAfterErase)) return ALG_PASS;
    return ResetDie() == Flow::GoOn ? ALG_PASS : ALG_ERASE_FAIL;
}

}  // namespace nandgang
