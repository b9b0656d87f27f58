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
    m_pNandApi->SM_SetInterleavedVerify(m_bVerifyAfterProg);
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

// The engine knows nothing of this page, so its status is read at once. With "Verify After Programming" the
// separate verify will pass it over, so it is compared here too.
ALG_RESULT_E StdNand::ProgramPerSocketPage(u32 blk, const PhysBlocks& die_blk, const SchemePage& page) {
    const BusScope processor(*this, BusScope::kProcessor);
    if (SendPage(blk, die_blk, page) == Flow::Stop) return ALG_FAIL;
    if (GetProgResult(blk, die_blk, page.number) != ALG_PASS) return ALG_PROGRAM_FAIL;
    if (!m_bVerifyAfterProg) return ALG_PASS;
    return VerifyPage(blk, die_blk, page, page.WordsWithout(UncomparedWords(blk)), ReadUse::Fetch);
}

// Whether this verify follows a program that compared each page it sent. That leaves only the blank pages which the
// job or the scheme did not send, and which may hold anything.
bool StdNand::ProgramHasVerified() const {
    const bool programmed = (m_FirstOpFlags & kFirstProgram) == 0;
    return m_bVerifyAfterProg && programmed && *Host().CurrentOpGet() == HOST_OP_VERIFY;
}

ALG_RESULT_E StdNand::Verify_SM(ImagePageInfo& info) {
    const BlockRange range = RangeToVerify(info);
    os::dbgprintf("StdNand::Verify_SM() blk %u to %u\n", range.first, range.Last());
    if (PagesToCompare() != m_PagesPerBlock) {
        os::dbgprintf("StdNand::Verify_SM() - Verifying %u device pages per device block\n", PagesToCompare());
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
    const BusScope engine(*this, BusScope::kEngine);
    CompareWholeWords();

    bool comparing = false;
    const auto collect = [&](u32 page) {
        return std::exchange(comparing, false) ? JudgeCompare(blk, page, m_pNandApi->SM_VerData_GetResult()) : ALG_PASS;
    };

    const bool only_blank_pages = ProgramHasVerified();
    u32 pages_sent = 0;
    const ALG_RESULT_E result = ForEachPageToVerify(info, blk, PagesToCompare(), [&](const SchemePage& page) {
        if (only_blank_pages && !page.IsFree()) return ALG_PASS;
        const bool buffer = pages_sent++ % 2 != 0;
        const u32 words = page.WordsWithout(uncompared);
        LoadEnginePage(die_blk, page, buffer);
        if (collect(page.number) != ALG_PASS) return ALG_VERIFY_FAIL;

        if (!page.IsShared()) {
            const BusScope processor(*this, BusScope::kProcessor);
            return VerifyPage(blk, die_blk, page, words, ReadUse::Fetch);
        }
        m_pNandApi->SM_DataCompareBuff8(words, buffer, true);
        if (m_ErrBitsAllowed >= fpga::kBitErrorMax) return JudgeCompareExactly(blk, die_blk, page, words);
        comparing = true;
        return ALG_PASS;
    });
    return result == ALG_PASS ? collect(PagesToCompare()) : result;
}

ALG_RESULT_E StdNand::JudgeCompare(u32 blk, u32 page, u32 result) {
    const u8 differing = OfActiveDuts(result);
    const u16 failed = differing != 0 ? ProcessVerifyBitFail(blk, page, differing) : 0;
    if (failed == 0) return ALG_PASS;

    os::dbgprintf("Verify fail, blk %u, page %u\n", blk, page);
    const u32 address = DeviceAddrCompute(blk, std::min(page, PagesToCompare() - 1));
    return ReportFailure(VERIFY, failed, address, CompareValue()) == Flow::GoOn ? ALG_PASS : ALG_VERIFY_FAIL;
}

// The engine's counts stop at 15, which settles nothing when that many are allowed. So the result is awaited while
// the page's data is still at hand, and such a page is counted again cycle by cycle.
ALG_RESULT_E StdNand::JudgeCompareExactly(u32 blk, const PhysBlocks& die_blk, const SchemePage& page, u32 words) {
    const u32 result = m_pNandApi->SM_VerData_GetResult();
    const u32 counts = m_pNandApi->SM_BitErrors();
    const auto overflowed = [&](u32 dut) { return BitErrorsOf(counts, dut) == fpga::kBitErrorMax; };
    if (std::ranges::none_of(kDuts, overflowed)) return JudgeCompare(blk, page.number, result);

    const BusScope processor(*this, BusScope::kProcessor);
    return VerifyPage(blk, die_blk, page, words, ReadUse::Fetch);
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
