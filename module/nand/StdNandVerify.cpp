// Verify, cycle by cycle: the FPGA compares every word on all sockets at once.
#include <bit>

#include "nand/StdNandLoops.h"

namespace nandgang {

ALG_RESULT_E StdNand::Verify(ImagePageInfo& info) {
    BeginOperation();
    // What a read has brought back is the devices' own, whatever the scheme would have written.
    const bool after_read = *Host().CurrentOpGet() == HOST_OP_VERIFY_AFTER_READ;
    if (!after_read && m_bb_mgr_p->WritingImageNotify() != 0) return ALG_VERIFY_FAIL;
    m_bMarksDue = true;
    SetChipECC(0);
    ALG_RESULT_E result = UsesEngine() ? Verify_SM(info) : Verify_Std(info);
    if (result == ALG_PASS && m_pOtpInfo != nullptr) result = VerifyOTP(info);
    return result == ALG_PASS ? ResetAfter(result, ALG_VERIFY_FAIL) : result;
}

ALG_RESULT_E StdNand::Verify_Std(ImagePageInfo& info) {
    os::dbgprintf("StdNand::Verify() blk %u to %u\n", info.first_block, info.first_block + info.num_blocks - 1);
    SetChipEnable(PIN_LEVEL_LOW);
    return ResetAfter(VerifyBlocks(info, m_SectorOffset, &StdNand::VerifyBlock_Std), ALG_VERIFY_FAIL);
}

BlockRange StdNand::RangeToVerify(const ImagePageInfo& info) {
    const bool after_read = *Host().CurrentOpGet() == HOST_OP_VERIFY_AFTER_READ;
    return RangeOf(info, after_read ? m_bb_mgr_p->NumBlocksReadGet() : m_bb_mgr_p->NumBlocksProgGet());
}

ALG_RESULT_E StdNand::VerifyBlocks(ImagePageInfo& info, u32 sector_offset, BlockHook verify_block) {
    return ForEachSelectedBlock(RangeToVerify(info), PROGRAM_LIST, sector_offset, [&](u32 blk) {
        const BlockPlace place = Locate(blk);
        if (FailUnplacedData(VERIFY, info, blk, place.unplaced) == Flow::Stop) return ALG_VERIFY_FAIL;
        return FailureAs(ALG_VERIFY_FAIL,
                         ForEachDieOf(place, [&] { return (this->*verify_block)(info, blk, place.die_blk); }));
    });
}

// With its own ECC on, the device fills the spare area itself.
u32 StdNand::UncomparedWords(u32 blk) {
    return m_bb_mgr_p->QueryExpOnChipECCState(blk) != 0 ? m_SpareSize : 0;
}

ALG_RESULT_E StdNand::VerifyBlock_Std(ImagePageInfo& info, u32 blk, const PhysBlocks& die_blk) {
    const u32 uncompared = UncomparedWords(blk);
    const ALG_RESULT_E result = ForEachPageToVerify(info, blk, m_PagesPerBlock, [&](const SchemePage& page) {
        return VerifyPage(blk, die_blk, page, page.WordsWithout(uncompared), ReadUse::Verify);
    });
    if (!HasFlagB(flags_b::kResetAfterVerifyBlock)) return result;

    if (ResetDie() == Flow::Stop) return ALG_VERIFY_FAIL;
    SetChipEnable(PIN_LEVEL_LOW);
    return result;
}

// The first `words` of the page, on the sockets that have data for it.
ALG_RESULT_E StdNand::VerifyPage(u32 blk, const PhysBlocks& die_blk, const SchemePage& page, u32 words, ReadUse use) {
    const SocketScope sockets(*this, page.duts);
    if (sockets.IsEmpty()) return ALG_PASS;
    if (OpenPage(blk, die_blk, page.number, use) == Flow::Stop) return ALG_FAIL;
    return page.IsShared() ? PageVerifyGang(blk, page.number, page.data[0], words)
                           : PageVerifySet(blk, page.number, page.data, words);
}

ALG_RESULT_E StdNand::PageVerifyGang(u32 blk, u32 page, ConstBytes data, u32 words) {
    constexpr u32 kCountShift = 24;  // the driver gives a count above the position at which it was reached
    constexpr u32 kPositionMask = (1U << kCountShift) - 1;

    CompareWholeWords();
    data = data.first(std::size_t{words} * BytesPerWord());
    const bool narrow = m_DataWidth == 8;
    PerDut<u32> counts{};
    u16 failed = 0;
    if (m_ErrBitsAllowed == 0) {
        failed = narrow ? m_pNandApi->DataCompareBuff8(data) : m_pNandApi->DataCompareBuff16(data);
    } else {
        failed = narrow ? m_pNandApi->DataCompareBuff8(data, m_ErrBitsAllowed, &counts)
                        : m_pNandApi->DataCompareBuff16(data, m_ErrBitsAllowed, &counts);
    }
    if (failed == 0) return ALG_PASS;

    const Flow flow = ReportFailure(VERIFY, failed, DeviceAddrCompute(blk, page), CompareValue());
    for (u32 dut : kDuts) {
        if (m_ErrBitsAllowed == 0 || !HasDut(failed, dut)) continue;
        PostEvent(Host(), "Dut#%u found ErrorBits#%u till byte#%u (in one page), block=#%u, page=#%u\n", dut,
                  counts[dut] >> kCountShift, counts[dut] & kPositionMask, blk, page);
    }
    return flow == Flow::GoOn ? ALG_PASS : ALG_VERIFY_FAIL;
}

// A DUT that has passed the allowance is reported again at every later word of the page that differs anywhere.
ALG_RESULT_E StdNand::PageVerifySet(u32 blk, u32 page, const PageData& data, u32 words) {
    CompareWholeWords();
    PerDut<u32> counts{};
    for (u32 word = 0; word < words; ++word) {
        const PerDut<u16> expected = WordsAt(data, word);
        const u16 differing = m_pNandApi->DataCompareSet(expected);
        if (differing == 0) continue;

        CountBitErrors(expected, differing, counts);
        u8 failed = 0;
        for (u32 dut : kDuts) {
            if (counts[dut] <= m_ErrBitsAllowed) continue;
            failed |= DutBit(dut);
            if (m_ErrBitsAllowed == 0) continue;
            PostEvent(Host(), "Dut#%u found ErrorBits#%u till byte#%u (in one page), block=#%u, page =#%u\n", dut,
                      counts[dut], word, blk, page);
        }
        if (ReportFailure(VERIFY, failed, DeviceAddrCompute(blk, page), 0) == Flow::Stop) return ALG_VERIFY_FAIL;
    }
    return ALG_PASS;
}

// A count stops once it has passed the allowance.
void StdNand::CountBitErrors(const PerDut<u16>& expected, u32 differing, PerDut<u32>& counts) {
    for (u32 dut : kDuts) {
        if (!HasDut(differing, dut) || counts[dut] > m_ErrBitsAllowed) continue;
        const u32 wrong_bits = (expected[dut] ^ hw::Read16(m_pReadbackReg[dut])) & ~u32{m_DataCompareMask};
        counts[dut] += std::popcount(wrong_bits);
    }
}

}  // namespace nandgang
