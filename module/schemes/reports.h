// What the schemes of several families report in the same words.
#pragma once

#include "bbm/BadBlockMgr.h"

namespace nandgang {

inline constexpr char kNoMapMemory[] = "Allocation of FS map Failed.";

void PostUserBlocks(const BadBlockMgr& scheme, u32 blocks);

// Each fails one device.
void FailForBadBlockCount(BadBlockMgr& scheme, u32 dut);
void FailForBadMapBlocks(BadBlockMgr& scheme, u32 dut);
void FailForBothMapBlocks(BadBlockMgr& scheme, u32 dut);
void FailForMapRoom(BadBlockMgr& scheme, u32 dut);
// Some schemes show the DUT by its number from 1, and others by its socket.
void FailForSmallReserve(BadBlockMgr& scheme, u32 dut, u32 needed_blocks, u32 shown_number);
void FailForNoReplacement(BadBlockMgr& scheme, u32 dut, u32 bad_block);
// This one also ends the job when the host says "stop".
void FailForUnmappedBlock(BadBlockMgr& scheme, u32 dut, u32 logical);

// Each fails a device with more bad blocks than its map, or its plain list, has room for, and answers whether they fit.
bool CheckMapRoom(BadBlockMgr& scheme, u32 dut, u32 room);
bool CheckListRoom(BadBlockMgr& scheme, u32 dut, u32 room);

// Where a table page has its list: one entry for each bad block, from `offset` on.
struct ListPlace {
    u32 offset;
    u32 entry_bytes;
};

// The same for a list that is written, but would have the page refused as one of `pages` of its block, for a
// bad-block mark. The entries from the first that reaches the mark are taken off again.
bool CheckListClearOfMark(BadBlockMgr& scheme, u32 dut, Bytes page, ListPlace list, BlockRange pages);

}  // namespace nandgang
