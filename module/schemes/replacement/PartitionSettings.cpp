#include "schemes/replacement/PartitionSettings.h"

namespace nandgang {

void PartitionSettings::ReadRow(u32 row) {
    PartInfoEntry& entry = m_rows[row];
    entry.ID = m_scheme->NumberedSetting("Partition %u ID", row + 1);
    entry.Attribute = m_scheme->NumberedSetting("Partition %u Attribute", row + 1);
    entry.Start = m_scheme->NumberedSetting("Partition %u Start", row + 1);
    entry.Length = m_scheme->NumberedSetting("Partition %u Length", row + 1);
}

u32 PartitionSettings::ReadCompleteRows() {
    u32 count = 0;
    try {
        for (; count < kMaxPartInfoEntries; ++count) ReadRow(count);
    } catch (...) {
        // The report of a missing setting is how the list ends.
        const PartInfoEntry last = count != 0 ? m_rows[count - 1] : PartInfoEntry{};
        m_scheme->Post("Partition info number is %u \n", count);
        m_scheme->Post("Last partition info = %u, ID = %4X, Attribute = %4X, Start = %4X, m_Length = %4X, \n", count,
                       last.ID, last.Attribute, last.Start, last.Length);
    }
    return count;
}

void PartitionSettings::InitializePartInfo() {
    const auto complete = std::span(m_rows).first(ReadCompleteRows());
    const auto above_zero = std::ranges::count_if(complete, [](const PartInfoEntry& row) { return row.Start != 0; });
    m_partition_num = std::min(1 + static_cast<u32>(above_zero), kMaxPartInfoEntries);
    dbgprintf("m_partition_num = %u\n", m_partition_num);
}

void PartitionSettings::ReadExactly(u32 count) {
    if (count > kMaxPartInfoEntries) {
        m_scheme->RaiseError(ERR_CONFIG, "The partition table holds at most %u entries", kMaxPartInfoEntries);
    }
    for (u32 row = 0; row < count; ++row) ReadRow(row);
    m_partition_num = count;
}

Gbbm2Sector PartitionSettings::SectorInBlocks(const Gbbm2SectorWriter& writer) const {
    const bool in_bytes = m_scheme->SFValueGetPrivate("Partition Table Format start size") != 0;
    const u32 unit = in_bytes ? m_scheme->m_pages_per_block * m_scheme->m_mainarea_sz_bytes : 1;

    auto entries = m_rows;
    for (PartInfoEntry& entry : entries) {
        entry.Start /= unit;
        entry.Length /= unit;
    }
    return writer.XsrPartiPage(std::span(entries).first(m_partition_num));
}

}  // namespace nandgang
