// The partitions of the mixed-style scheme: each has its own way with bad blocks and its own allowance of them, and
// the image may leave a partition's spare blocks out, which moves the later partitions down in the data file.
#pragma once

#include "schemes/partition/QmpPartitionTable.h"

namespace nandgang {

struct MixedStylePartition : QmpPartition {
    enum Style : u32 {
        kNone = 0,     // data that meets a bad block is dropped
        kSkip = 1,     // skips upward from Start
        kMapSkip = 2,  // carries the map; lies at the top and skips downward from End
        kMapNone = 3,  // carries the map; otherwise as kNone
    };

    u32 number = 0;  // counted from 0
    u32 style = kSkip;
    u32 max_bad_blocks = 0;
    bool no_padding = false;
    u32 dfstart = 0;     // where the partition begins in the data file
    u32 data_start = 0;  // where its data does

    bool IsSupported() const { return style <= kMapNone; }
    bool CarriesMap() const { return style == kMapSkip || style == kMapNone; }
    bool StaysInPlace() const { return style == kNone || style == kMapNone; }

    // Where the data lies on a device without bad blocks.
    u32 FirstDataBlock() const { return style == kMapSkip ? end - length + 1 : start; }
    u32 DeviceBlock(u32 logical) const { return logical - data_start + FirstDataBlock(); }
};

// Only the partitions that are in use, in the order of their numbers.
class MixedStylePartitions {
public:
    MixedStylePartitions() = default;

    // Reads and checks the settings, none of which is required.
    explicit MixedStylePartitions(const BadBlockMgr& scheme);

    const MixedStylePartition* begin() const { return m_entries.data(); }
    const MixedStylePartition* end() const { return m_entries.data() + m_count; }

    // The first partition that has a block of the data file, that has a device block, or that carries the map.
    // Null when there is none.
    const MixedStylePartition* FindPartition(u32 logical) const;
    const MixedStylePartition* FindOnDevice(u32 block) const;
    const MixedStylePartition* FindMap() const;

private:
    void PlaceInDataFile(const BadBlockMgr& scheme, MixedStylePartition& partition) const;

    template <typename Predicate>
    const MixedStylePartition* Find(Predicate matches) const {
        const MixedStylePartition* found = std::find_if(begin(), end(), matches);
        return found != end() ? found : nullptr;
    }

    HostArray<MixedStylePartition> m_entries;
    u32 m_count = 0;
};

}  // namespace nandgang
