#include "schemes/partition/Fmd5FileSystem.h"

namespace nandgang {
namespace {

// The words of a segment's description. An entry is a device block shifted left by 8, plus a pool number; those of
// the data blocks come first, and the pools' slots later.
enum DescriptionWord : u32 {
    kHeadOffset = 0,
    kPools = 1,
    kEntries = 2,
    kDataBlocks = 3,
    kFirstSlot = 5,
    kTableBytes = 7,
    kFirstEntry = 12,
};
constexpr u32 kPoolBits = 8;

// A mapping table has a u16 for each data block, and ends with 16 bytes that have a u16 for each pool.
constexpr u32 kTableEntryBytes = 2;
constexpr u32 kPoolCountersBytes = 16;

}  // namespace

template <typename Visit>
void Fmd5FileSystem::ForEachSegment(std::span<const MtkPartition> partitions, Visit visit) const {
    u32 end = 0;
    for (const MtkPartition& partition : partitions) {
        const BlockRange blocks = partition.blocks;
        if (blocks.count != 0 && (blocks.first < end || blocks.first >= m_scheme->m_dev_blocks)) Refuse(blocks.first);
        for (u32 start = blocks.first; start < blocks.End(); start = end) {
            const Segment segment = ReadSegment(start);
            visit(segment);
            end = segment.Data().End();
        }
    }
}

void Fmd5FileSystem::MakeFSData(std::span<const MtkPartition> partitions, u32 max_bad_blocks) {
    u32 count = 0;
    ForEachSegment(partitions, [&](const Segment& /*segment*/) { ++count; });
    m_fs_list = HostArray<Segment>(m_scheme->Host(), count);
    Segment* next = m_fs_list.begin();
    ForEachSegment(partitions, [&](const Segment& segment) { *next++ = segment; });
    for (const Segment& segment : m_fs_list) CheckEntries(segment);

    for (HostArray<RemapRecord>& records : m_remap_rec) {
        records = HostArray<RemapRecord>(m_scheme->Host(), std::min(max_bad_blocks, m_scheme->m_dev_blocks));
    }
}

Fmd5FileSystem::Segment Fmd5FileSystem::ReadSegment(u32 start) const {
    const auto word = [&](DescriptionWord index) { return m_image->Word(m_scheme->ImageOffset(start), index); };
    const u32 dev_blocks = m_scheme->m_dev_blocks;
    const Segment segment{.start = start,
                          .head = start + std::min(word(kHeadOffset), dev_blocks),
                          .pools = word(kPools),
                          .entries = word(kEntries),
                          .data_blocks = word(kDataBlocks),
                          .first_slot = word(kFirstSlot),
                          .table_bytes = word(kTableBytes)};
    const bool sound = segment.Data().FitsIn(dev_blocks) && segment.pools != 0 && segment.entries <= dev_blocks &&
                       segment.data_blocks <= segment.entries && segment.first_slot <= segment.entries;
    if (!sound) Refuse(start);
    return segment;
}

// A slot of a pool that the segment does not have is never taken, so it may hold anything.
void Fmd5FileSystem::CheckEntries(const Segment& segment) const {
    for (u32 index = 0; index < segment.entries; ++index) {
        const bool is_data = index < segment.data_blocks;
        if (!is_data && index < segment.first_slot) continue;
        const Entry entry = EntryOf(segment, index);
        if (entry.pool < segment.pools ? entry.block >= m_scheme->m_dev_blocks : is_data) Refuse(segment.start);
    }
}

void Fmd5FileSystem::CheckMappingTables() const {
    const u32 most_bytes = m_scheme->m_pages_per_block * m_scheme->m_mainarea_sz_bytes;
    for (const Segment& segment : m_fs_list) {
        const u32 least_bytes = std::max(kPoolCountersBytes, segment.data_blocks * kTableEntryBytes);
        if (segment.table_bytes < least_bytes || segment.table_bytes > most_bytes) Refuse(segment.start);
    }
}

void Fmd5FileSystem::Refuse(u32 start) const {
    m_scheme->RaiseError(ERR_CONFIG, "Image Error: The file system segment at block %u is invalid.", start);
}

Fmd5FileSystem::Entry Fmd5FileSystem::EntryOf(const Segment& segment, u32 index) const {
    const u32 word = m_image->Word(m_scheme->ImageOffset(segment.start), kFirstEntry + index);
    return {.block = word >> kPoolBits, .pool = word % (1U << kPoolBits)};
}

bool Fmd5FileSystem::Map(u32 dut, BlockMap& map) {
    m_remaps[dut] = 0;
    for (const Segment& segment : m_fs_list) {
        for (u32 index = 0; index < segment.data_blocks; ++index) {
            const u32 place = PlaceDataBlock(dut, segment, index);
            if (place == kNoBlock) return false;
            map.Set(dut, segment.Data().first + index, place);
        }
        const u32 head_place = PlaceHead(dut, segment);
        if (head_place == kNoBlock) return false;
        map.Set(dut, segment.head, head_place);
    }
    return true;
}

// A replacement that is bad itself uses up its slot, and is replaced in turn.
u32 Fmd5FileSystem::PlaceDataBlock(u32 dut, const Segment& segment, u32 data_block) {
    Entry entry = EntryOf(segment, data_block);
    while (m_scheme->BadBlocks(dut).Contains(entry.block)) {
        u32 slot = NextSlot(dut, segment, entry.pool);
        while (slot < segment.entries && EntryOf(segment, slot).pool != entry.pool) ++slot;
        if (slot == segment.entries || m_remaps[dut] == m_remap_rec[dut].size()) return kNoBlock;
        m_remap_rec[dut][m_remaps[dut]++] = {&segment, data_block, entry.pool, slot};
        entry = EntryOf(segment, slot);
    }
    return entry.block;
}

// The head takes the last good slot of pool 0, but never the one that the pool would hand out next.
u32 Fmd5FileSystem::PlaceHead(u32 dut, const Segment& segment) const {
    const u32 lowest = NextSlot(dut, segment, 0) + 1;
    for (u32 end = segment.entries; end > lowest; --end) {
        const Entry entry = EntryOf(segment, end - 1);
        if (entry.pool == 0 && !m_scheme->BadBlocks(dut).Contains(entry.block)) return entry.block;
    }
    return kNoBlock;
}

// Where the search for the pool's next slot starts.
u32 Fmd5FileSystem::NextSlot(u32 dut, const Segment& segment, u32 pool) const {
    u32 next = segment.first_slot;
    for (const RemapRecord& record : Records(dut)) {
        if (record.segment == &segment && record.pool == pool) next = record.slot + 1;
    }
    return next;
}

// The table counts slots in rows of one for each pool. A data block gets the row of its replacement, and the pool
// the row after that.
void Fmd5FileSystem::WriteMappingTable(MtkPage& page, const Segment& segment, u32 page_number) const {
    const u32 page_bytes = m_scheme->m_mainarea_sz_bytes;
    const auto store = [&](u32 table_offset, u32 value) {
        if (table_offset / page_bytes == page_number) page.Writer().At(table_offset % page_bytes).U16(value);
    };
    for (const RemapRecord& record : Records(page.Dut())) {
        if (record.segment != &segment) continue;
        const u32 row = record.slot / segment.pools;
        store(record.data_block * kTableEntryBytes, row);
        store(segment.table_bytes - kPoolCountersBytes + record.pool * kTableEntryBytes, row + 1);
    }
}

}  // namespace nandgang
