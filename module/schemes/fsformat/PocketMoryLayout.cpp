/*
 * Reads the partition settings, derives the size of a bank and refuses layouts that do not fit.
 * Read fills the table first, because the number of banks comes from the first partition's option,
 * and Check in turn needs the bank size. Pad relies on the order that Check has established.
 */
#include "schemes/fsformat/PocketMoryLayout.h"

namespace nandgang {

PocketMoryLayout PocketMoryLayout::Read(const BadBlockMgr& scheme) {
    PocketMoryLayout layout;
    for (u32 number = kSystem; number <= kHighData; ++number) {
        layout.m_partitions[number - kSystem] = {.start = scheme.NumberedSetting("PocketMory %u Start", number),
                                                 .end = scheme.NumberedSetting("PocketMory %u End", number),
                                                 .length = scheme.NumberedSetting("PocketMory %u Length", number),
                                                 .option = scheme.NumberedSetting("PocketMory %u Option", number)};
    }
    // With option bits set in both bank groups there are four banks, so 4096 blocks make banks of
    // 1024.
    layout.m_bank_blocks = scheme.m_dev_blocks / layout.Banks();
    layout.Check(scheme);
    return layout;
}

void PocketMoryLayout::Check(const BadBlockMgr& scheme) const {
    const Partition& last = (*this)[kHighData];
    const auto ends_beyond_device = [&](const Partition& partition) {
        // An end of kNoBlock leaves a partition open, which the last one may not be. The
        // comparison is by address, so the lambda must take its argument by reference.
        const bool left_open = partition.end == kNoBlock && &partition != &last;
        return partition.end > scheme.m_dev_blocks && !left_open;
    };
    if (std::ranges::any_of(m_partitions, ends_beyond_device)) {
        scheme.RaiseError(ERR_CONFIG, "Partition End Address exceeds device size.");
    }

    for (u32 number = kSystem; number < kHighData; ++number) {
        // The image's length counts here, not the stated end: 5 blocks from block 10 on need the
        // next start at 15 or later.
        if ((*this)[number].Data().FitsIn((*this)[number + 1].start)) continue;
        scheme.RaiseError(ERR_CONFIG, "Partition %u overlaps partition %u.", number, number + 1);
    }
    // Room is reckoned from the ends of these only.
    for (u32 number : {kToc, kVfsReserve, kHighData}) {
        const Partition& partition = (*this)[number];
        // The image's length is not held against this partition's end; one block is enough.
        const u32 needed = number == kVfsReserve ? 1 : partition.length;
        if (BlockRange{partition.start, needed}.FitsIn(partition.Blocks().End())) continue;
        scheme.RaiseError(ERR_CONFIG, "Partition %u ends too early.", number);
    }

    // The start is tested by itself, so even a partition of length 0 must begin inside the bank.
    if (last.start >= m_bank_blocks || !last.Data().FitsIn(m_bank_blocks)) {
        scheme.RaiseError(ERR_CONFIG, "Partition 7 exceeds the bank's %u blocks.", m_bank_blocks);
    }
    if (Banks() > 1 && last.Blocks().End() != m_bank_blocks) {
        scheme.RaiseError(ERR_CONFIG, "Partition 7 must end with the bank, at block %u.", m_bank_blocks - 1);
    }
}

// Pads are measured from the end of the image's data, not from the stated end. If partition 3 has
// 5 blocks from 20 on and partition 4 starts at 32, the pad of partition 4 is blocks 25 to 31.
BlockRange PocketMoryLayout::Pad(u32 number) const {
    const Partition& partition = (*this)[number];
    if (number == kHighData) return BlockRange::Inclusive(partition.Data().End(), partition.end);
    return BlockRange::Between(number == kSystem ? 0 : (*this)[number - 1].Data().End(), partition.start);
}

}  // namespace nandgang
