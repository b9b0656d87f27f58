// The reserve of one die of one device in the FSR format: where its control blocks and replacements come from, and
// where its SLC part ends.
//
//   two parts   | SLC data | SLC part, 3 control blocks first | MLC part, 1 control block last | MLC data |
//   one part    | data                                        | reserve: 3 control blocks first, 1 last   |
#pragma once

#include "bbm/pages.h"

namespace nandgang {

inline constexpr u32 kFsrControlBlocks = 4;

// A bit for each block of a reserve, from the top bit of byte 0 on; set for one that is bad or taken.
using FsrReserveBitmap = std::array<u8, kSectorBytes>;

// How the job divides every die. Block numbers count from the die's start.
struct FsrDieLayout {
    u32 blocks = 0;
    u32 reserved = 0;  // the control blocks come on top of these
    u32 mlc_reserved = 0;
    u32 slc_data_blocks = 0;
    u32 last_slc_block = 0;

    u32 SlcReserved() const { return reserved - mlc_reserved; }
    bool HasTwoParts() const { return mlc_reserved != 0 && SlcReserved() != 0; }
    u32 DataBlocks() const { return blocks - reserved - kFsrControlBlocks; }
    BlockRange Reserve() const;

    // Where a data block lies on a die without bad blocks.
    u32 HomeBlock(u32 logical) const {
        return logical < slc_data_blocks ? logical : logical + reserved + kFsrControlBlocks;
    }

    // Error 553 unless the reserve lies in the die and every data block clear of it.
    void Check(const BadBlockMgr& scheme) const;
};

class FsrDieReserve {
public:
    FsrDieReserve() = default;
    FsrDieReserve(const FsrDieLayout& layout, u32 die);

    // Chooses the control blocks and the replacement of each bad data block of the die. False when a part of the
    // reserve does not have enough good blocks.
    bool Allocate(BadBlockList& bad_blocks);

    u32 ControlBlock(u32 index) const { return m_control_blocks[index]; }
    u32 MlcReserved() const { return m_mlc.reserved; }
    u32 LastSlcBlockOfDie() const { return m_boundary - m_die.first - 1; }
    const FsrReserveBitmap& Bitmap() const { return m_bitmap; }

private:
    enum class Search { Upward, Downward };

    struct Share {
        u32 reserved = 0;
        u32 used = 0;  // bad blocks, its own and those that it replaces

        bool IsUsedUp() const { return reserved <= used; }
    };

    void MarkBadBlocks(const BadBlockList& bad_blocks);
    void TakeControlBlocks();
    void Replace(BB_LIST_ENTRY& bad);
    void MoveBoundary();
    u32 BlocksToBorrow(u32 data_blocks, u32 most, Search direction) const;

    // Takes the first free block of `range`; kNoBlock if there is none.
    u32 GetValidBlk(BlockRange range, Search direction);
    bool IsFree(u32 block) const;
    void Occupy(u32 block);

    BlockRange SlcPart() const { return BlockRange::Between(m_reserve.first, m_boundary); }
    BlockRange MlcPart() const { return BlockRange::Between(m_boundary, m_reserve.End()); }

    FsrDieLayout m_layout;
    BlockRange m_die;
    BlockRange m_reserve;
    u32 m_boundary = 0;  // the first block of the MLC part
    Share m_slc;
    Share m_mlc;
    bool m_ran_out = false;
    std::array<u32, kFsrControlBlocks> m_control_blocks{};
    FsrReserveBitmap m_bitmap{};
};

}  // namespace nandgang
