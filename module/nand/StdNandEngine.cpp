// Program, verify and blank check through the FPGA's speed-up engine. While it runs one page, the processor loads
// the next into its other buffer, so a failure carries the address of the page after it. The engine has one buffer
// for all sockets: pages that differ per socket go cycle by cycle.
//
// A result belongs to the sockets that were on when its transfer started, so it is always collected before any is
// switched, and no transfer outlasts its block.
#include "nand/StdNandLoops.h"

namespace nandgang {
namespace {

// These paths ask the host's selection by block number alone.
constexpr u32 kNoSectorOffset = 0;

constexpr u32 BitErrorsOf(u32 counts, u32 dut) {
    return counts >> fpga::kBitErrorBits * dut & fpga::kBitErrorMax;
}

}  // namespace

bool StdNand::UsesEngine() const {
    return m_pNandApi->SpeedUpInstalled() && !HasFlagC(flags_c::kNoSpeedUp);
}

ALG_RESULT_E StdNand::StartEnginePass(ALG_RESULT_E failure) {
    ALG_RESULT_E result = ResetAfter(ALG_PASS, failure);
    if (Host().SysEvtChk() != 0) result = ALG_ABORTED;
    m_pNandApi->ReadGang();
    SetChipEnable(PIN_LEVEL_LOW);
    m_pNandApi->SM_Clear();
    CompareWholeWords();
    return result;
}

// The column is 0; the row follows it, lowest byte first.
void StdNand::GenerateDevAddr(const PhysBlocks& die_blk, u32 page, EngineAddress& words) const {
    constexpr u32 kRowCycles = 3;
    words = {};
    for (u32 dut : kDuts) {
        const u32 row = die_blk[dut] * m_PagesPerBlock + page;
        for (u32 cycle = 0; cycle < kRowCycles; ++cycle) {
            words[ColumnCycleCount() + cycle] |= (row >> 8 * cycle & 0xFF) << 8 * dut;
        }
    }
}

void StdNand::LoadEngineAddress(const PhysBlocks& die_blk, u32 page, bool second_buffer) {
    EngineAddress words;
    GenerateDevAddr(die_blk, page, words);
    m_pNandApi->SM_SetNandAddr(words, second_buffer);
}

void StdNand::LoadEnginePage(const PhysBlocks& die_blk, const SchemePage& page, bool second_buffer) {
    if (!page.IsShared()) return;
    LoadEngineAddress(die_blk, page.number, second_buffer);
    m_pNandApi->CopyData2BRAM(page.data[0], second_buffer);
}

// An engine that hangs blames all four DUTs, including those that are sitting out.
u8 StdNand::OfActiveDuts(u32 engine_result) {
    if (engine_result == 0) return 0;
    const u32 active = ActiveDuts();
    return static_cast<u8>(engine_result & (active | active << fpga::kStatusTimeoutShift));
}

ALG_RESULT_E StdNand::Program_SM(ImagePageInfo& info) {
    const BlockRange range = RangeOf(info, m_bb_mgr_p->NumBlocksProgGet());
    os::dbgprintf("StdNand::Program_SM() blk %u to %u\n", range.first, range.Last());
    if (range.count == 0) return ALG_PASS;

    ALG_RESULT_E result = StartEnginePass(ALG_PROGRAM_FAIL);
    m_pNandApi->SM_SetInterleavedVerify(VerifiesWhileProgramming());
    if (result == ALG_PASS) result = ProgramBlocks(info, kNoSectorOffset, &StdNand::ProgramBlock_SM);
    return ResetAfter(result, ALG_PROGRAM_FAIL);
}

ALG_RESULT_E StdNand::ProgramBlock_SM(ImagePageInfo& info, u32 blk, const PhysBlocks& die_blk) {
    SetChipECC(static_cast<u8>(m_bb_mgr_p->QueryExpOnChipECCState(blk)));
    const BusScope engine(*this, BusScope::kEngine);

    u32 pages_sent = 0;
    const ALG_RESULT_E result = ForEachPageToProgram(info, blk, [&](const SchemePage& page) {
        const bool buffer = pages_sent++ % 2 != 0;
        LoadEnginePage(die_blk, page, buffer);
        const ALG_RESULT_E previous = GetProgResult(blk, die_blk, page.number);
        if (!page.IsShared()) return previous == ALG_PASS ? ProgramPerSocketPage(blk, die_blk, page) : previous;
        m_pNandApi->SM_DataWriteBuff8(page.words, buffer);
        return previous;
    });
    if (pages_sent != m_PagesPerBlock) m_bPagesLeftOut = true;
    return result == ALG_PASS ? GetProgResult(blk, die_blk, m_PagesPerBlock) : result;
}

// The engine knows nothing of this page, so its status is read at once. When the separate verify will pass it over,
// it is compared here too.
ALG_RESULT_E StdNand::ProgramPerSocketPage(u32 blk, const PhysBlocks& die_blk, const SchemePage& page) {
    const BusScope processor(*this, BusScope::kProcessor);
    if (SendPage(blk, die_blk, page) == Flow::Stop) return ALG_FAIL;
    if (GetProgResult(blk, die_blk, page.number) != ALG_PASS) return ALG_PROGRAM_FAIL;
    if (!VerifiesWhileProgramming()) return ALG_PASS;
    return VerifyPage(blk, die_blk, page, page.WordsWithout(UncomparedWords(blk)), ReadUse::Fetch);
}

// "Verify After Programming" lets the engine compare each page that it programs. That compare knows no allowance:
// one wrong bit fails the page as if it had timed out. So where wrong bits are allowed, the separate verify judges.
bool StdNand::VerifiesWhileProgramming() const {
    return m_bVerifyAfterProg && m_ErrBitsAllowed == 0;
}

// Whether this is the verify of the host's program step, after a program of these devices.
bool StdNand::FollowsProgram() const {
    const bool programmed = (m_FirstOpFlags & kFirstProgram) == 0;
    return programmed && *Host().CurrentOpGet() == HOST_OP_VERIFY;
}

// Whether this verify follows a program that compared each page it sent. That leaves only the blank pages which the
// job or the scheme did not send, and which may hold anything.
bool StdNand::ProgramHasVerified() const {
    return VerifiesWhileProgramming() && FollowsProgram();
}

// The pages of each block that this verify compares. Where "Verify After Programming" was asked and the program could
// not compare, this verify is that compare, and samples nothing.
u32 StdNand::PagesToVerify() const {
    const bool stands_in = m_bVerifyAfterProg && !VerifiesWhileProgramming() && FollowsProgram();
    return stands_in ? m_PagesPerBlock : PagesToCompare();
}

ALG_RESULT_E StdNand::Verify_SM(ImagePageInfo& info) {
    const BlockRange range = RangeToVerify(info);
    os::dbgprintf("StdNand::Verify_SM() blk %u to %u\n", range.first, range.Last());
    if (PagesToVerify() != m_PagesPerBlock) {
        os::dbgprintf("StdNand::Verify_SM() - Verifying %u device pages per device block\n", PagesToVerify());
    }
    if (range.count == 0) return ALG_PASS;
    if (ProgramHasVerified() && !m_bPagesLeftOut) {
        os::dbgprintf("%s - Skip separate Verify\n", strSFVerfiyAfterProg);
        return ALG_PASS;
    }

    ALG_RESULT_E result = StartEnginePass(ALG_VERIFY_FAIL);
    if (result == ALG_PASS) result = VerifyBlocks(info, kNoSectorOffset, &StdNand::VerifyBlock_SM);
    return ResetAfter(result, ALG_VERIFY_FAIL);
}

ALG_RESULT_E StdNand::VerifyBlock_SM(ImagePageInfo& info, u32 blk, const PhysBlocks& die_blk) {
    const u32 uncompared = UncomparedWords(blk);
    const u32 pages = PagesToVerify();
    const BusScope engine(*this, BusScope::kEngine);
    CompareWholeWords();

    std::optional<u32> comparing;  // the page whose compare runs
    bool fetched_again = false;    // a recount has asked the scheme for another page since this one
    const auto collect = [&](u32 page) {
        if (!comparing) return ALG_PASS;
        const u32 compared = *std::exchange(comparing, std::nullopt);
        const u32 result = m_pNandApi->SM_VerData_GetResult();
        const u8 uncounted = UncountedDuts(result);
        if (JudgeCompare(blk, page, pages, result & ~u32{uncounted}) != ALG_PASS) return ALG_VERIFY_FAIL;
        if (uncounted == 0) return ALG_PASS;
        fetched_again = true;
        return RecountPage(blk, die_blk, FetchPage(info, blk, compared), uncompared, uncounted);
    };

    const bool only_blank_pages = ProgramHasVerified();
    u32 pages_sent = 0;
    const ALG_RESULT_E result = ForEachPageToVerify(info, blk, pages, [&](const SchemePage& page) {
        if (only_blank_pages && !page.IsFree()) return ALG_PASS;
        const bool buffer = pages_sent++ % 2 != 0;
        LoadEnginePage(die_blk, page, buffer);
        fetched_again = false;
        if (collect(page.number) != ALG_PASS) return ALG_VERIFY_FAIL;

        if (!page.IsShared()) {
            const BusScope processor(*this, BusScope::kProcessor);
            const SchemePage current = fetched_again ? FetchPage(info, blk, page.number) : page;
            return VerifyPage(blk, die_blk, current, current.WordsWithout(uncompared), ReadUse::Fetch);
        }
        m_pNandApi->SM_DataCompareBuff8(page.WordsWithout(uncompared), buffer, true);
        comparing = page.number;
        return ALG_PASS;
    });
    return result == ALG_PASS ? collect(pages) : result;
}

// `page` is the one whose compare the engine was started for next, or the count of pages compared after the last.
ALG_RESULT_E StdNand::JudgeCompare(u32 blk, u32 page, u32 pages, u32 result) {
    const u8 differing = OfActiveDuts(result);
    const u16 failed = differing != 0 ? ProcessVerifyBitFail(blk, page, differing) : 0;
    if (failed == 0) return ALG_PASS;

    os::dbgprintf("Verify fail, blk %u, page %u\n", blk, page);
    const u32 address = DeviceAddrCompute(blk, std::min(page, pages - 1));
    return ReportFailure(VERIFY, failed, address, CompareValue()) == Flow::GoOn ? ALG_PASS : ALG_VERIFY_FAIL;
}

// The DUTs that differed in a compare, did not time out, and have a count that settles nothing: the engine's reset
// after a time-out clears every count, and a count stops at 15, which may be allowed.
u8 StdNand::UncountedDuts(u32 result) {
    const u8 judged = OfActiveDuts(result);
    const u8 differing = judged & ~(judged >> fpga::kStatusTimeoutShift) & kAllDuts;
    if (differing == 0 || m_ErrBitsAllowed == 0) return 0;
    if ((result & fpga::kStatusTimeouts) != 0) return differing;
    if (m_ErrBitsAllowed < fpga::kBitErrorMax) return 0;

    const u32 counts = m_pNandApi->SM_BitErrors();
    u8 uncounted = 0;
    for (u32 dut : kDuts) {
        if (HasDut(differing, dut) && BitErrorsOf(counts, dut) == fpga::kBitErrorMax) uncounted |= DutBit(dut);
    }
    return uncounted;
}

// Compares a page again cycle by cycle, on `duts` only.
ALG_RESULT_E StdNand::RecountPage(u32 blk, const PhysBlocks& die_blk, const SchemePage& page, u32 uncompared, u8 duts) {
    const BusScope processor(*this, BusScope::kProcessor);
    const SocketScope sockets(*this, duts);
    return VerifyPage(blk, die_blk, page, page.WordsWithout(uncompared), ReadUse::Fetch);
}

// Takes out of an engine result the DUTs whose wrong bits are within the allowance. A time-out is never excused.
u16 StdNand::ProcessVerifyBitFail(u32 blk, u32 page, u16 mask) {
    const u32 counts = m_pNandApi->SM_BitErrors();
    if (counts == 0) return mask;

    for (u32 dut : kDuts) {
        if (!HasDut(mask, dut) || HasDut(mask >> fpga::kStatusTimeoutShift, dut)) continue;
        const u32 count = BitErrorsOf(counts, dut);
        // A page that differs in no bits has a count that cannot be trusted.
        if (count != 0 && count <= m_ErrBitsAllowed) {
            mask &= static_cast<u16>(~DutBit(dut));
            os::dbgprintf("Verify blk %u page %u - pass Skt%u (%u bit-errors)", blk, page, SocketOfDut(dut), count);
        } else {
            PostEvent(Host(), "Verify blk %u page %u - fail Skt%u (%u bit-errors)", blk, page, SocketOfDut(dut), count);
        }
    }
    return mask;
}

ALG_RESULT_E StdNand::BlankCheck_SM() {
    os::dbgprintf("StdNand::BlankCheck_SM()\n");
    if (PagesToCompare() != m_PagesPerBlock) {
        os::dbgprintf("StdNand::BlankCheck_SM() - Checking %u device pages per device block\n", PagesToCompare());
    }
    if (const ALG_RESULT_E result = StartEnginePass(ALG_BLANKCHECK_FAIL); result != ALG_PASS) return result;

    m_pNandApi->CopyData2BRAM(FilledPage(kErasedByte), false);
    const ALG_RESULT_E result = ForEachBlockToBlankCheck(
        kNoSectorOffset, [this](u32 blk, const PhysBlocks& die_blk) { return BlankCheckBlock_SM(blk, die_blk); });
    return ResetAfter(result, ALG_BLANKCHECK_FAIL);
}

ALG_RESULT_E StdNand::BlankCheckBlock_SM(u32 blk, const PhysBlocks& die_blk) {
    const BusScope engine(*this, BusScope::kEngine);
    for (u32 page = 0; page < PagesToCompare(); ++page) {
        LoadEngineAddress(die_blk, page, false);
        m_pNandApi->SM_DataCompareBuff8(m_PageTotalSize, false, true);
        const u8 failed = OfActiveDuts(m_pNandApi->SM_VerData_GetResult());
        if (failed == 0) continue;

        os::dbgprintf("BlankCheck fail, blk %u, page %u\n", blk, page);
        if (ReportFailure(BLANK_CHECK, failed, DeviceAddrCompute(blk, page), nand::kErasedWord) == Flow::Stop) {
            return ALG_BLANKCHECK_FAIL;
        }
    }
    return ALG_PASS;
}

}  // namespace nandgang
