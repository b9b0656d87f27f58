// What PocketMory's virtual flash layer (VFL) is told about one bank of a device, and the two pages that say it.
// Blocks count from the start of the bank.
#pragma once

#include "bbm/pages.h"
#include "schemes/fsformat/PocketMoryLayout.h"

namespace nandgang {

class VflContext {
public:
    // Error 553 for a device whose pages, or a layout whose partitions, the context has no room for.
    static void RequireRoom(const BadBlockMgr& scheme, const PocketMoryLayout& layout);

    VflContext(const BadBlockMgr& scheme, const PocketMoryLayout& layout, u32 dut, u32 bank);

    bool IsBad(u32 block) const { return BadIn({block, 1}) != 0; }

    // Whether the context can list all the bad blocks.
    bool HasRoomForBadBlocks() const;

    // Whether the VFS reserve is long enough for the bank's own bad blocks. Those that the image leaves unused
    // count too, since the target goes by the list when it comes to write there.
    bool ReserveSuffices() const;

    // The n-th bad block of the data partitions has the n-th block of the VFS reserve, and no other will do:
    // kNoBlock when that one is bad or the reserve has ended.
    u32 ReplacementOf(u32 bad_block) const;

    // The block that gets the context page; kNoBlock when there is no good one.
    u32 ContextBlock() const;

    // Each takes a page of 0xFF.
    void WriteContextPage(Bytes page) const;
    void WriteStatusPage(Bytes page) const;

private:
    static constexpr u32 kStates = 4;
    enum class PageType { Status, Context };

    // Of the bad blocks that the list holds; the second runs on through the later banks.
    std::array<BlockRange, 2> ListedAreas() const;
    BlockRange OnDevice(BlockRange blocks) const { return {m_base + blocks.first, blocks.count}; }
    u32 BadIn(BlockRange blocks) const { return m_bad_blocks->CountIn(OnDevice(blocks)); }
    u32 ListedBelow(u32 block) const;
    u32 BadCount() const;
    BlockRange Reserve() const;

    // kStates when no state is good.
    u32 ChosenState() const;

    void WriteBadBlocks(PageWriter& page) const;
    void MakeSpareData(Bytes page, PageType type) const;

    const BadBlockMgr* m_scheme;
    const PocketMoryLayout* m_layout;
    const BadBlockList* m_bad_blocks;
    u32 m_bank;
    u32 m_base;
    std::array<u8, kStates> m_states;  // one for each pair of blocks of the context partition
    u32 m_bad_context_blocks = 0;
};

}  // namespace nandgang
