// What the source files of StdNand share: the scopes that lend out sockets and the bus, and the loops over blocks,
// dies and pages. Every loop ends at the first step that does not answer ALG_PASS, and passes that answer on.
#pragma once

#include <optional>

#include "frame/LM_Phapi.h"
#include "nand/StdNand.h"
#include "nand/commands.h"
#include "platform/os.h"

namespace nandgang {

// In turns of the counting delay: after a command that makes the devices busy, and between two polls.
inline constexpr u32 kCommandDelay = 10;

// The algorithm reports under one name, whichever of its files finds the error.
constexpr ErrorAt StdNandError(ErrorAt at) {
    at.source = "stdnand";
    return at;
}

// For a block loop's step: whatever went wrong inside a block, the pass ends with its own failure code.
constexpr ALG_RESULT_E FailureAs(ALG_RESULT_E failure, ALG_RESULT_E result) {
    return result == ALG_PASS ? ALG_PASS : failure;
}

// Switches off the active sockets outside a mask. At its end, those that were active at its start are on again,
// except for any that the host has failed meanwhile. Scopes nest.
class StdNand::SocketScope {
public:
    SocketScope(StdNand& algorithm, u32 keep);
    SocketScope(const SocketScope&) = delete;
    SocketScope& operator=(const SocketScope&) = delete;
    ~SocketScope();

    bool IsEmpty() const { return m_kept == 0; }

private:
    StdNand& m_algorithm;
    u8 m_active_before;
    u8 m_kept;
};

// Hands the NAND pins to the engine or to the processor, and at its end back to the other.
class StdNand::BusScope {
public:
    enum Driver { kProcessor, kEngine };

    BusScope(StdNand& algorithm, Driver driver) : m_algorithm(algorithm), m_driver(driver) { Hand(driver == kEngine); }
    BusScope(const BusScope&) = delete;
    BusScope& operator=(const BusScope&) = delete;
    ~BusScope() { Hand(m_driver != kEngine); }

private:
    void Hand(bool to_engine);

    StdNand& m_algorithm;
    Driver m_driver;
};

// An image of one block, for asking the scheme about pages outside the host's own calls.
class StdNand::BlockRecord {
public:
    BlockRecord(FlashProgAPI& host, u32 block_bytes);

    Bytes Buffer() { return m_buffer; }
    ImagePageInfo& InfoFor(u32 blk);

private:
    HostArray<u8> m_buffer;
    ImagePageInfo m_info;
};

// step(blk), unless the host asks to stop.
template <typename Selected, typename Step>
ALG_RESULT_E StdNand::ForEachBlock(BlockRange range, Selected is_selected, Step step) {
    for (u32 blk = range.first; blk < range.End(); ++blk) {
        if (!is_selected(blk)) continue;
        if (Host().SysEvtChk() != 0) return ALG_ABORTED;
        if (const ALG_RESULT_E result = step(blk); result != ALG_PASS) return result;
    }
    return ALG_PASS;
}

template <typename Step>
ALG_RESULT_E StdNand::ForEachSelectedBlock(BlockRange range, SECTOR_LIST_E list, u32 sector_offset, Step step) {
    return ForEachBlock(
        range, [&](u32 blk) { return Host().SectorFlagGet(list, blk + sector_offset); }, step);
}

// step() on each die that holds the block, with only the sockets on that have it there.
template <typename Step>
ALG_RESULT_E StdNand::ForEachDieOf(const BlockPlace& place, Step step) {
    for (u32 die = 0; die < DieCount(); ++die) {
        if (!CheckDieExist(die, &place.die_idx)) continue;
        const SocketScope sockets(*this, place.Duts());
        if (sockets.IsEmpty() || !SwitchToDie(die, &place.die_idx)) continue;
        SetChipEnable(PIN_LEVEL_LOW);
        if (const ALG_RESULT_E result = step(); result != ALG_PASS) return result;
    }
    return ALG_PASS;
}

// step(block, die_blk) for every block of the device, with its die selected on all sockets.
template <typename Step>
ALG_RESULT_E StdNand::ForEachDeviceBlock(Step step) {
    for (u32 die = 0; die < DieCount(); ++die) {
        SwitchToDie(die, nullptr);
        const NandDieInfo& info = m_pDieInfo[die];
        for (u32 block = info.DieFirstBlock; block <= info.DieLastBlock && block < m_DevBlocks; ++block) {
            const ALG_RESULT_E result = step(block, LocateDeviceBlock(block).die_blk);
            if (result != ALG_PASS) return result;
        }
    }
    return ALG_PASS;
}

// step(page) for every page that has data for some socket.
template <typename Step>
ALG_RESULT_E StdNand::ForEachPageToVerify(ImagePageInfo& info, u32 blk, u32 page_count, Step step) {
    for (u32 number = 0; number < page_count; ++number) {
        const SchemePage page = FetchPage(info, blk, number);
        if (page.duts == 0) continue;
        if (const ALG_RESULT_E result = step(page); result != ALG_PASS) return result;
    }
    return ALG_PASS;
}

// The same without the free pages that the job skips. A page that would mark the block bad is an error.
template <typename Step>
ALG_RESULT_E StdNand::ForEachPageToProgram(ImagePageInfo& info, u32 blk, Step step) {
    const u32 first_skippable = CheckBlockFreePages(info, blk);
    return ForEachPageToVerify(info, blk, m_PagesPerBlock, [&](const SchemePage& page) {
        if (page.number >= first_skippable && page.IsFree()) return ALG_PASS;
        if (m_bCheckBBMarkInDataFile && !m_bStdProgramDone && IsMarkPage(blk, page.number)) {
            CheckImageBadBlkmark(blk, page, MarkProgram(page.words));
        }
        return step(page);
    });
}

// step(blk, die_blk) on each die of every block that is to be programmed.
template <typename Step>
ALG_RESULT_E StdNand::ForEachBlockToBlankCheck(u32 sector_offset, Step step) {
    std::optional<BlockRecord> record;
    if (m_bb_mgr_p->BBMDisturbBlankCheck()) record.emplace(Host(), BlockBytes());

    return ForEachSelectedBlock({0, m_bb_mgr_p->NumBlocksProgGet()}, PROGRAM_LIST, sector_offset, [&](u32 blk) {
        const u8 duts = record ? DutsToBlankCheck(*record, blk) : kAllDuts;
        if (duts == 0) return ALG_PASS;
        const BlockPlace place = Locate(blk).OnlyOn(duts);
        return FailureAs(ALG_BLANKCHECK_FAIL, ForEachDieOf(place, [&] { return step(blk, place.die_blk); }));
    });
}

}  // namespace nandgang
