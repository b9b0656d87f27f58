// What a job writes into bad blocks: new marks, zero fills and spare-area marks. The blocks differ from device to
// device, so each is written with the others switched off. A bad block may well refuse, so no status is checked.
#include "nand/StdNandLoops.h"

namespace nandgang {
namespace {

// The zero fill covers the first pages of a bad block.
constexpr u32 kFilledPages = 2;

}  // namespace

void StdNand::ProgramUnchecked(u32 blk, const PhysBlocks& die_blk, u32 page, ConstBytes data, Timeouts timeouts) {
    const u32 timeout = m_pDevParms->ProgTimeout;
    if (BlkAddSet(nand::kProgram, false, blk, die_blk, page, timeout) == Flow::Stop) return;
    PageProgramGang(data);
    ConfirmProgram();
    static_cast<void>(BusyWait(timeout, PROGRAM, DeviceAddrCompute(blk, page), timeouts));
}

void StdNand::PageProgramDut(u32 dut, u32 blk, const PhysBlocks& die_blk, u32 page, ConstBytes data) {
    SetChipEnable(PIN_LEVEL_HIGH);
    if (const SocketScope sockets = DisableAllDutsExcept(dut); !sockets.IsEmpty()) {
        SetChipEnable(PIN_LEVEL_LOW);
        ProgramUnchecked(blk, die_blk, page, data, Timeouts::Ignore);
    }
    PulseChipEnable();
}

void StdNand::WriteNewBadBlocks() {
    os::dbgprintf("StdNand::WriteNewBadBlocks(): Marking New Bad Blocks:");
    RequireReset();
    // The fill that follows would program the first pages a second time, after later ones: they get its zeros now.
    const HostArray<u8> zeros = FillsBadBlocks() ? FilledPage(0) : HostArray<u8>();
    for (u32 dut : kDuts) {
        for (const u32 blk : NewBadBlocks(dut)) {
            if (blk < m_pSavedBadBlockInfo_p.size() && !HasDut(m_pSavedBadBlockInfo_p[blk], dut)) {
                WriteNewBadBlock(dut, blk, zeros);
            }
        }
    }
    os::dbgprintf("\n");
    RequireReset();
}

void StdNand::WriteNewBadBlock(u32 dut, u32 blk, ConstBytes zeros) {
    os::dbgprintf("DUT%u-%u, ", dut, blk);
    const BlockPlace place = LocateDeviceBlock(blk).OnlyOn(DutBit(dut));
    ForEachDieOf(place, [&] {
        for (u32 page = 0; std::cmp_less(page, m_BBMarkPageCount) && page < m_PagesPerBlock; ++page) {
            PulseChipEnable();
            ProgramUnchecked(blk, place.die_blk, page, MarkPageData(page, zeros), Timeouts::Report);
        }
        return ALG_PASS;
    });
}

// With a zero fill to come, the first pages take its zeros.
ConstBytes StdNand::MarkPageData(u32 page, ConstBytes zeros) const {
    const bool filled = !zeros.empty() && page < kFilledPages;
    return filled ? zeros : ConstBytes(m_pBBMarkPage);
}

// Whether the block holds on the DUT what WriteNewBadBlock writes into it.
bool StdNand::BearsMarks(u32 dut, u32 blk, DutPageWords& words) {
    const HostArray<u8> zeros = FillsBadBlocks() ? FilledPage(0) : HostArray<u8>();
    for (u32 page = 0; std::cmp_less(page, m_BBMarkPageCount) && page < m_PagesPerBlock; ++page) {
        if (ReadDevicePage(blk, page, words) == Flow::Stop) return false;
        if (!HoldsPage(words[dut], MarkPageData(page, zeros))) return false;
    }
    return true;
}

bool StdNand::FillsBadBlocks() {
    return m_bb_mgr_p->FillBadBlocksWithZeros() == 1 || SettingOr("Fill bad block with zero", 0) == 1;
}

// The blocks that this job has just marked took the zeros with their marks.
void StdNand::FillBadBlock() {
    const HostArray<u8> zeros = FilledPage(0);
    ProgramBadBlocks(kFilledPages, zeros, true, BadOn::AsScannedOrRecorded);
}

// Every page gets 00h in byte 5 of each quarter of a 64-byte spare area.
void StdNand::MarkBadBlock() {
    constexpr u32 kLargePageSize = 2048;
    constexpr std::array<u32, 4> kMarkBytes{2053, 2069, 2085, 2101};

    if (m_PageMainSize != kLargePageSize) {
        RaiseError(Host(), StdNandError(ERR_DATA), "MarkBadBlock() can only run with large page device!");
    }
    HostArray<u8> page = FilledPage(kErasedByte);
    for (const u32 at : kMarkBytes) {
        if (at < page.size()) page[at] = 0;
    }
    ProgramBadBlocks(m_PagesPerBlock, page, false);
}

// Into the first pages of every bad block, on the devices on which it is bad.
void StdNand::ProgramBadBlocks(u32 page_count, ConstBytes data, bool may_erase, BadOn bad_on) {
    const bool marked_now = bad_on == BadOn::AsScannedOrRecorded && m_MarkBadResult == MARK_BAD_WRITE;
    ForEachDeviceBlock([&](u32 blk, const PhysBlocks& die_blk) {
        const u8 bad_duts =
            marked_now ? m_PrimaryBadBlockInfo_p[blk] & MarkedBadDuts(blk) : m_PrimaryBadBlockInfo_p[blk];
        if (bad_duts == 0) return ALG_PASS;
        // A stop acts only between blocks: one that is erased and not filled would have lost its mark for good.
        if (Host().SysEvtChk() != 0) return ALG_ABORTED;

        if (may_erase && m_bb_mgr_p->EraseBadBlockBeforeFillWithZeros() == 1) {
            const SocketScope sockets(*this, bad_duts);
            if (!sockets.IsEmpty() && StartErase(blk, die_blk) == Flow::GoOn) AwaitErase();
        }
        for (u32 dut : kDuts) {
            if (!HasDut(bad_duts, dut)) continue;
            for (u32 page = 0; page < page_count; ++page) PageProgramDut(dut, blk, die_blk, page, data);
        }
        return ALG_PASS;
    });

    // Otherwise a bad block's refusal would be taken for the status of the next page programmed.
    static_cast<void>(ResetDevice());
    SetChipEnable(PIN_LEVEL_LOW);
}

}  // namespace nandgang
