// Read, from the one socket that the host has selected, and the protection operations, which NAND does not have.
#include "nand/StdNandLoops.h"

namespace nandgang {

ALG_RESULT_E StdNand::Read(ImagePageInfo& info) {
    BeginOperation();
    const BlockRange range = RangeOf(info, m_bb_mgr_p->NumBlocksReadGet());
    os::dbgprintf("StdNand::Read()  blk %u to %u\n", range.first, range.Last());
    m_bReadDone = true;
    SetChipEnable(PIN_LEVEL_LOW);

    const auto every_block = [](u32) { return true; };
    ALG_RESULT_E result = ForEachBlock(range, every_block, [&](u32 blk) {
        const BlockPlace place = Locate(blk);
        return FailureAs(ALG_READ_FAIL, ForEachDieOf(place, [&] { return ReadBlock(info, blk, place.die_blk); }));
    });
    if (result == ALG_PASS && m_pOtpInfo != nullptr) result = ReadOTP(info);
    result = ResetAfter(result, ALG_READ_FAIL);
    if (result == ALG_PASS) m_bb_mgr_p->NewImageDataNotify();
    return result;
}

ALG_RESULT_E StdNand::ReadBlock(ImagePageInfo& info, u32 blk, const PhysBlocks& die_blk) {
    // The socket being read is off when it has the block on another die, or nowhere.
    u16 dut_number = 0;
    theLM_Phapi.ActiveReadDUTGet(&dut_number);
    if (!HasDut(ActiveDuts(), dut_number - 1U)) return ALG_PASS;

    for (u32 page = 0; page < m_PagesPerBlock; ++page) {
        const u32 words = m_bb_mgr_p->NumWordsReadPerPageGet(blk, page);
        Bytes buffer = m_bb_mgr_p->PageDataGetRead(blk, page, info);
        if (buffer.empty()) continue;

        buffer = buffer.first(RequireWords(buffer.size(), words, blk, page));
        if (OpenPage(blk, die_blk, page, ReadUse::Fetch) == Flow::Stop) return ALG_READ_FAIL;
        ReadWords(buffer);
    }
    return ALG_PASS;
}

ALG_RESULT_E StdNand::Protect() {
    os::dbgprintf("StdNand::Protect()\n");
    BeginOperation();
    return ALG_PASS;
}

ALG_RESULT_E StdNand::VerifySecProt() {
    BeginOperation();
    return ALG_PASS;
}

ALG_RESULT_E StdNand::ReadSecProt() {
    BeginOperation();
    return ALG_PASS;
}

}  // namespace nandgang
