// Blocks that a scheme wants programmed and verified before the image, always cycle by cycle. Those inside the image
// are out of the host's selection until the next power-up, so that they are not programmed twice.
#include "nand/StdNandLoops.h"

namespace nandgang {

// Answers with the scheme's count, for which the table then has room.
u32 StdNand::ReservePreProgTable() {
    const u32 count = std::max(static_cast<int>(m_bb_mgr_p->GetNumBlocksPreProg()), 0);
    if (count > m_pPreProgDone.size()) {
        HostArray<u32> table(Host(), count, kNoBlock, kNoHostMemory, StdNandError(ERR_CONFIG));
        std::ranges::copy(m_pPreProgDone, table.begin());
        m_pPreProgDone = std::move(table);
    }
    return count;
}

ALG_RESULT_E StdNand::PreProgVeriBlocks() {
    if (ReservePreProgTable() == 0) return ALG_PASS;
    os::dbgprintf("STDNAND::PreProgVeriBlocks()\n");
    SwitchToDie(0, nullptr);

    BlockRecord PreProgRecord(Host(), BlockBytes());
    for (u32 index = 0; index < ReservePreProgTable(); ++index) {
        if (const ALG_RESULT_E result = PreProgramBlock(PreProgRecord, index); result != ALG_PASS) return result;
    }
    if (ProgStatusCheck() != ALG_PASS) return ALG_PROGRAM_FAIL;

    SwitchToDie(0, nullptr);
    if (ResetDevice() == Flow::Stop) return ALG_PROGRAM_FAIL;
    SetChipEnable(PIN_LEVEL_LOW);
    return ALG_PASS;
}

ALG_RESULT_E StdNand::PreProgramBlock(BlockRecord& record, u32 index) {
    PhysBlocks phys;
    phys.fill(kNoBlock);
    u32 blk = m_bb_mgr_p->GetPreProgBlock(index, phys);
    const bool in_image = blk < m_NumBlocks;
    if (in_image && !Host().SectorFlagGet(PROGRAM_LIST, blk)) return ALG_PASS;
    if (Host().SysEvtChk() != 0) return ALG_ABORTED;

    if (in_image) {
        LoadImageBlock(record, blk);
        Host().SectorFlagSet(PROGRAM_LIST, blk, false);
        m_pPreProgDone[index] = blk;
    } else {
        // The scheme knows which block it has just named, and supplies its pages under this number.
        blk = m_DevBlocks - 1;
        std::ranges::fill(record.Buffer(), kErasedByte);
    }

    ImagePageInfo& info = record.InfoFor(blk);
    const BlockPlace place = Locate(kNoBlock, phys);
    if (DismissUnplaced(info, blk, place) != ALG_PASS) return ALG_PROGRAM_FAIL;
    return ForEachDieOf(place, [&] {
        if (ProgramBlock_Std(info, blk, place.die_blk) != ALG_PASS) return ALG_PROGRAM_FAIL;
        // The reads of the verify would replace the status of the last page.
        if (GetProgResult(blk, place.die_blk, m_PagesPerBlock) != ALG_PASS) return ALG_PROGRAM_FAIL;
        return FailureAs(ALG_VERIFY_FAIL, VerifyBlock_Std(info, blk, place.die_blk));
    });
}

void StdNand::LoadImageBlock(BlockRecord& record, u32 blk) {
    if (m_DataWidth % 8 != 0) {
        os::dbgprintf("STDNAND::PreProgVeriBlocks() (m_DataWidth %% 0x08) != 0x00, maybe cause problem\n");
    }
    const auto offset = static_cast<u32>(SectorExtentGet(blk).address * m_DataWidth / 8);
    u8* buffer = record.Buffer().data();
    if (Host().ImageDataGet(offset, &buffer, BlockBytes()) < BlockBytes()) {
        RaiseError(Host(), StdNandError(ERR_DATA), "ImageBufGet Failed");
    }
}

// The scheme may name other blocks for the new devices, so it is not asked again.
void StdNand::PreProgVeriBlocksFlagRestore() {
    for (u32& blk : m_pPreProgDone) {
        if (blk != kNoBlock) Host().SectorFlagSet(PROGRAM_LIST, std::exchange(blk, kNoBlock), true);
    }
}

}  // namespace nandgang
