#include "schemes/fsformat/FsMapScheme.h"

#include "schemes/reports.h"

namespace nandgang {

void FsMapScheme::BlockNumTranslate(u32 logical, PhysBlocks& phys) {
    const u32 home = HomeBlock(logical);
    TranslateReplacing(home < m_dev_blocks ? home : kNoBlock, phys);
}

// A bad block of the RBA uses up a replacement like any other. Nothing is ever written there, so that one may lie
// beyond the RBA, and the maps that list such blocks give its number all the same.
void FsMapScheme::PrepareDevice(u32 dut) {
    ReplaceInTurn(dut, m_usRBAStartNo);
    BMPBufferGenerate(dut);
}

void FsMapScheme::InitializeWithMapBlocks(u32 count) {
    BadBlockMgr::Initialize();
    m_needed_good_blk_start = 0;
    m_needed_good_blk_size = count;
}

void FsMapScheme::PostAreas() const {
    PostReserve();
    PostUserArea();
}

int FsMapScheme::PrepareDevicesThatFitReserve() {
    CheckBadBlockLimits();
    if (StopRequested() != 0) return 1;

    for (u32 dut : kDuts) {
        if (!FitsReserve(dut)) FailForBadBlockCount(*this, dut);
    }
    if (StopRequested() != 0) return 1;

    for (u32 dut : kDuts) PrepareDevice(dut);
    return StopRequested();
}

void FsMapScheme::CheckMapBlock(u32 dut) {
    if (BadBlocks(dut).Contains(0)) FailForBadMapBlocks(*this, dut);
}

}  // namespace nandgang
