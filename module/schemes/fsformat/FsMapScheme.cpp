#include "schemes/fsformat/FsMapScheme.h"

namespace nandgang {

void FsMapScheme::BlockNumTranslate(u32 logical, PhysBlocks& phys) {
    const u32 home = HomeBlock(logical);
    TranslateReplacing(home < m_dev_blocks ? home : kNoBlock, phys);
}

// A bad block of the RBA uses up a replacement like any other. Nothing is ever written there, so that one may lie
// beyond the RBA, and the maps that list such blocks give its number all the same.
void FsMapScheme::PrepareDevice(u32 dut) {
    ReserveAllocator good_blocks(m_bad_list[dut], BlockRange::From(m_usRBAStartNo));
    for (BB_LIST_ENTRY& bad : m_bad_list[dut]) bad.replacement = good_blocks.TakeLowest();
    BMPBufferGenerate(dut);
}

void FsMapScheme::InitializeWithMapBlocks(u32 count) {
    BadBlockMgr::Initialize();
    m_needed_good_blk_start = 0;
    m_needed_good_blk_size = count;
}

void FsMapScheme::PlaceReserveAtTop(u32 blocks) {
    m_usRBABlkAmount = blocks;
    m_usRBAStartNo = m_dev_blocks - std::min(blocks, m_dev_blocks);
}

void FsMapScheme::PostAreas() const {
    PostReserve();
    PostUserArea();
}

void FsMapScheme::PostUserBlocks() const {
    Post("UBA_num_blocks = %u, Max user data size = %llu bytes", UserBlocks(), Capacity());
}

int FsMapScheme::PrepareDevicesThatFitReserve() {
    CheckBadBlockLimits();
    if (StopRequested() != 0) return 1;

    for (u32 dut : kDuts) {
        if (FitsReserve(dut)) continue;
        FailDut(dut, "too many bad block, %u bad block in socket %u \n", m_bad_list[dut].Count(), SocketOfDut(dut));
    }
    if (StopRequested() != 0) return 1;

    for (u32 dut : kDuts) PrepareDevice(dut);
    return StopRequested();
}

void FsMapScheme::CheckMapBlock(u32 dut) {
    if (m_bad_list[dut].Contains(0)) FailDut({dut, 0}, "Blocks for map table are bad on DUT%u", dut + 1);
}

}  // namespace nandgang
