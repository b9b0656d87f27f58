#include "schemes/reports.h"

#include "bbm/pages.h"

namespace nandgang {

void PostUserBlocks(const BadBlockMgr& scheme, u32 blocks) {
    const unsigned long long capacity = scheme.ImageOffset(blocks);
    scheme.Post("UBA_num_blocks = %u, Max user data size = %llu bytes", blocks, capacity);
}

void FailForBadBlockCount(BadBlockMgr& scheme, u32 dut) {
    const u32 count = scheme.BadBlocks(dut).Count();
    scheme.FailDut(dut, "too many bad block, %u bad block in socket %u \n", count, SocketOfDut(dut));
}

void FailForSmallReserve(BadBlockMgr& scheme, u32 dut, u32 needed_blocks, u32 shown_number) {
    scheme.FailDut(dut, "Reserved block array too small, need:%u blocks on DUT%u \n", needed_blocks, shown_number);
}

void FailForNoReplacement(BadBlockMgr& scheme, u32 dut, u32 bad_block) {
    scheme.FailDut(dut, "No free RBA block to replace block %u on DUT%u", bad_block, dut + 1);
}

void FailForBadMapBlocks(BadBlockMgr& scheme, u32 dut) {
    scheme.FailDut({dut, 0}, "Blocks for map table are bad on DUT%u", dut + 1);
}

void FailForBothMapBlocks(BadBlockMgr& scheme, u32 dut) {
    scheme.FailDut({dut, 0}, "Both blocks for map table are bad on DUT%u", dut + 1);
}

void FailForMapRoom(BadBlockMgr& scheme, u32 dut) {
    scheme.FailDut(dut, "Map table is too small for %u blocks on DUT%u \n", scheme.BadBlocks(dut).Count(), dut + 1);
}

void FailForUnmappedBlock(BadBlockMgr& scheme, u32 dut, u32 logical) {
    scheme.FailDut({dut, 0}, "translated error blk = %u, skt = %u \n", logical, dut);
    if (scheme.StopRequested() != 0) scheme.RaiseError(ERR_ADDRESS, "too many bad block");
}

bool CheckMapRoom(BadBlockMgr& scheme, u32 dut, u32 room) {
    const bool fits = scheme.BadBlocks(dut).Count() <= room;
    if (!fits) FailForMapRoom(scheme, dut);
    return fits;
}

bool CheckListRoom(BadBlockMgr& scheme, u32 dut, u32 room) {
    const u32 count = scheme.BadBlocks(dut).Count();
    if (count > room) {
        scheme.FailDut(dut, "The table page cannot list %u bad blocks on Skt%u, only %u", count, SocketOfDut(dut),
                       room);
    }
    return count <= room;
}

// A further entry can only add to the mark, so the entries are taken off from the last.
bool CheckListClearOfMark(BadBlockMgr& scheme, u32 dut, Bytes page, ListPlace list, BlockRange pages) {
    const u32 count = scheme.BadBlocks(dut).Count();
    u32 room = count;
    while (room > 0 && scheme.IsRefusedAsMarked(page, pages)) {
        --room;
        PageWriter(scheme, page).At(list.offset + room * list.entry_bytes).Fill(kErasedByte, list.entry_bytes);
    }
    return CheckListRoom(scheme, dut, room);
}

}  // namespace nandgang
