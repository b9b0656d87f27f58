// The file system of an FMD 5 image: chains of segments. A segment opens with blocks that only describe it, goes on
// with a head block that holds its mapping table, and ends with its data blocks. The description gives each data
// block a place on a flawless device and a pool from which a bad one is replaced.
#pragma once

#include "schemes/partition/mtk/MtkImage.h"
#include "schemes/partition/mtk/MtkPage.h"

namespace nandgang {

class Fmd5FileSystem {
public:
    struct Segment {
        u32 start = 0;
        u32 head = 0;
        u32 pools = 0;
        u32 entries = 0;
        u32 data_blocks = 0;
        u32 first_slot = 0;
        u32 table_bytes = 0;

        BlockRange Data() const { return {head + 1, data_blocks}; }
    };

    Fmd5FileSystem(const BadBlockMgr& scheme, const MtkImage& image) : m_scheme(&scheme), m_image(&image) {}

    // Reads the segments' descriptions; error 553 for one that makes no sense.
    void MakeFSData(std::span<const MtkPartition> partitions, u32 max_bad_blocks);

    // Error 553 unless each mapping table fits its head block and has room for all that may be written into it.
    void CheckMappingTables() const;

    std::span<const Segment> Segments() const { return m_fs_list; }

    // False when a pool runs out.
    bool Map(u32 dut, BlockMap& map);

    // Enters the DUT's replacements into a page of the segment's mapping table.
    void WriteMappingTable(MtkPage& page, const Segment& segment, u32 page_number) const;

private:
    struct Entry {
        u32 block;
        u32 pool;
    };

    struct RemapRecord {
        const Segment* segment = nullptr;
        u32 data_block = 0;
        u32 pool = 0;
        u32 slot = 0;
    };

    template <typename Visit>
    void ForEachSegment(std::span<const MtkPartition> partitions, Visit visit) const;
    Segment ReadSegment(u32 start) const;
    void CheckEntries(const Segment& segment) const;
    [[noreturn]] void Refuse(u32 start) const;
    Entry EntryOf(const Segment& segment, u32 index) const;

    u32 PlaceDataBlock(u32 dut, const Segment& segment, u32 data_block);
    u32 PlaceHead(u32 dut, const Segment& segment) const;
    u32 NextSlot(u32 dut, const Segment& segment, u32 pool) const;
    std::span<const RemapRecord> Records(u32 dut) const { return {m_remap_rec[dut].data(), m_remaps[dut]}; }

    const BadBlockMgr* m_scheme;
    const MtkImage* m_image;
    HostArray<Segment> m_fs_list;
    PerDut<HostArray<RemapRecord>> m_remap_rec;  // in the order in which the replacements were made
    PerDut<u32> m_remaps{};
};

}  // namespace nandgang
