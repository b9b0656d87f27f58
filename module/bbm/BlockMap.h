// The physical block of every logical block on each device, for layouts that are worked out at power-up.
#pragma once

#include "bbm/BadBlockMgr.h"

namespace nandgang {

class BlockMap {
public:
    // A map of as many logical blocks as the device has blocks, none of which has a place yet.
    explicit BlockMap(const BadBlockMgr& scheme) : BlockMap(scheme, scheme.m_dev_blocks) {}
    BlockMap(const BadBlockMgr& scheme, u32 blocks);

    void Clear(u32 dut);

    // kNoBlock for a logical block without a place, or beyond the map.
    u32 Get(u32 dut, u32 logical) const { return logical < m_blocks ? m_places[Index(dut, logical)] : kNoBlock; }
    void Translate(u32 logical, PhysBlocks& phys) const;

    // Error 40 for a logical block beyond the map.
    void Set(u32 dut, u32 logical, u32 physical);

    // Maps the blocks onto themselves, good or bad.
    void MapInPlace(u32 dut, BlockRange logical);

    // Lays the logical blocks in order onto the DUT's good blocks of `area`. Those that do not fit get no
    // place; the answer is how many they are. Both ranges end with the map and the device.
    u32 MapSkipping(u32 dut, BlockRange logical, BlockRange area);

private:
    u32 Index(u32 dut, u32 logical) const { return dut * m_blocks + logical; }

    const BadBlockMgr* m_scheme;
    u32 m_blocks;
    HostArray<u32> m_places;
};

// A scheme whose layout is a map worked out at power-up, so that translating a block is a look-up.
template <typename Base>
class MappedScheme : public Base {
public:
    using Base::Base;

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override { m_block_map.Translate(logical, phys); }

protected:
    // For a map that leaves a block without a place where the device's bad blocks push it out of its area: called
    // once the DUT is mapped, it notes the first block that the job programs with data and that has no place. The
    // device then fails at the start of a program or verify, before anything is written to it, and can still be
    // erased and read.
    void NoteUnplacedData(u32 dut) {
        m_unplaced_data[dut] = kNoBlock;
        for (u32 logical = 0; logical < this->NumBlocksProgGet(); ++logical) {
            if (m_block_map.Get(dut, logical) != kNoBlock || !this->ProgramsData(logical)) continue;
            m_unplaced_data[dut] = logical;
            return;
        }
    }

    void RejectDeviceToWrite(u32 dut) override {
        if (m_unplaced_data[dut] != kNoBlock) this->FailForUnplacedData(dut, m_unplaced_data[dut]);
    }

    BlockMap m_block_map{*this};

private:
    PerDut<u32> m_unplaced_data{kNoBlock, kNoBlock, kNoBlock, kNoBlock};
};

}  // namespace nandgang
