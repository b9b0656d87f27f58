// The partition table that a job gives for an XSR partition sector: "Partition N ID", "Partition N Attribute",
// "Partition N Start" and "Partition N Length" for N = 1 to 31.
#pragma once

#include "schemes/replacement/Gbbm2SectorWriter.h"

namespace nandgang {

class PartitionSettings {
public:
    explicit PartitionSettings(const BadBlockMgr& scheme) : m_scheme(&scheme) {}

    // Reads partitions up to the first incomplete one. The table has one entry more than there are partitions that
    // start above 0, on the understanding that the first starts at 0 and unused ones say 0.
    void InitializePartInfo();

    // Reads exactly `count` partitions; error 553 for a missing setting or more than a sector holds.
    void ReadExactly(u32 count);

    std::span<const PartInfoEntry> Entries() const { return std::span(m_rows).first(m_partition_num); }

    // The sector, with starts and lengths turned into blocks where the job says that it gives them in bytes.
    Gbbm2Sector SectorInBlocks(const Gbbm2SectorWriter& writer) const;

private:
    void ReadRow(u32 row);
    u32 ReadCompleteRows();

    const BadBlockMgr* m_scheme;
    std::array<PartInfoEntry, kMaxPartInfoEntries> m_rows{};
    u32 m_partition_num = 0;
};

}  // namespace nandgang
