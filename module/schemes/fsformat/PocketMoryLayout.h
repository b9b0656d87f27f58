// The seven partitions of a PocketMory device, which repeat in each of its one, two or four banks. Blocks count from
// the start of a bank, which has the same number in the image as on the device.
#pragma once

#include "bbm/BadBlockMgr.h"

namespace nandgang {

class PocketMoryLayout {
public:
    // By the numbers that they have in the settings.
    enum PartitionNumber : u32 { kSystem = 1, kToc, kPaired, kLowData, kContext, kVfsReserve, kHighData };

    struct Partition {
        u32 start = 0;
        u32 end = 0;     // its last block
        u32 length = 0;  // the blocks that the image has in it
        u32 option = 0;

        BlockRange Blocks() const { return BlockRange::Inclusive(start, end); }
        BlockRange Data() const { return {start, length}; }
    };

    static constexpr u32 kMostBanks = 4;

    // Reads the settings; error 553 for partitions that do not follow each other inside a bank.
    static PocketMoryLayout Read(const BadBlockMgr& scheme);

    const Partition& operator[](u32 number) const { return m_partitions[number - kSystem]; }

    // From the partition's start up to that of the next, whatever its own end says.
    BlockRange UpToNext(u32 number) const {
        return BlockRange::Between((*this)[number].start, (*this)[number + 1].start);
    }

    // The unused blocks that go with a partition: those before it, but for the last one those at its end.
    BlockRange Pad(u32 number) const;

    // 2 when the file system takes blocks in pairs.
    u32 Step() const { return FactorOfOption(16); }
    u32 Banks() const { return FactorOfOption(24) * FactorOfOption(28); }
    BlockRange Bank(u32 bank) const { return {bank * m_bank_blocks, m_bank_blocks}; }

private:
    // 2 when any of the four option bits from `first_bit` on is set, else 1.
    u32 FactorOfOption(u32 first_bit) const { return ((*this)[kSystem].option >> first_bit & 0xF) != 0 ? 2 : 1; }
    void Check(const BadBlockMgr& scheme) const;

    std::array<Partition, kHighData> m_partitions;
    u32 m_bank_blocks = 0;
};

}  // namespace nandgang
