// Four TI partitions, each skipping its own bad blocks, and a FlashFX 1.11 region from the start of a fifth to the
// top of the device.
#include "bbm/BlockMap.h"
#include "bbm/registry.h"
#include "schemes/fsformat/FlashFxScheme.h"

namespace nandgang {
namespace {

constexpr FlashFxFormat kFormat{
    .entry = FlashFxFormat::Entry::InRegion,
    .parity = ParityBitForm::Clearing,
    .states_reserve = true,
};

constexpr u32 kTiPartitions = 4;
constexpr u32 kMostBlocks = 0xFFFF;
constexpr u32 kOpenEnd = 0xFFFFFFFF;

// What the target expects in the spare area of a map page.
constexpr u32 kMarkerOffset = kSectorBytes + 3;
constexpr u8 kMarker = 0x1E;

struct Partition {
    u32 start = 0;
    u32 end = 0;  // inclusive
    u32 length = 0;

    BlockRange Blocks() const { return BlockRange::Inclusive(start, end); }
    BlockRange Data() const { return {start, length}; }
};

class BBTIAndFFX : public FlashFxScheme {
public:
    explicit BBTIAndFFX(const SchemeArgs& args) : FlashFxScheme(args, kFormat) {}
    ~BBTIAndFFX() override { dbgprintf("BBTIAndFFX: dtor\n"); }

    void Initialize() override {
        RequireGeometry(m_dev_blocks <= kMostBlocks, "at most 65535 blocks");
        for (u32 index = 0; index < m_partitions.size(); ++index) m_partitions[index] = ReadPartition(index + 1);
        const FlashFxRegion region = RegionFrom(FileSystemStart());
        for (u32 index = 0; index < kTiPartitions; ++index) CheckPartition(index);

        InitializeReserve(region.reserve_blocks);
        m_usUBABlkAmount = m_usRBAStartNo;  // However many blocks the image has.
        DeselectGaps();
        OpenRegion(region);
        PostCapacity(m_usUBABlkAmount);
    }

    // A block between the partitions stands for the last one in front of the file system.
    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override {
        if (logical >= FileSystemStart()) {
            FlashFxScheme::BlockNumTranslate(logical, phys);
            return;
        }
        for (u32 dut : kDuts) {
            const u32 place = m_block_map.Get(dut, logical);
            phys[dut] = place != kNoBlock ? place : m_block_map.Get(dut, FileSystemStart() - 1);
        }
    }

private:
    u32 FileSystemStart() const { return m_partitions.back().start; }

    Partition ReadPartition(u32 number) const {
        const Partition partition{.start = NumberedSetting("TI Partition %u Start", number),
                                  .end = NumberedSetting("TI Partition %u End", number),
                                  .length = NumberedSetting("TI Partition %u Length", number)};
        if (partition.end > m_dev_blocks && partition.end != kOpenEnd) {
            RaiseError(ERR_CONFIG, "Partition End Address exceeds device size.");
        }
        return partition;
    }

    void CheckPartition(u32 index) const {
        const Partition& partition = m_partitions[index];
        const u32 number = index + 1;
        if (partition.end >= FileSystemStart()) {
            RaiseError(ERR_CONFIG, "TI Partition %u does not end before TI Partition 5", number);
        }
        if (partition.length > partition.Blocks().count) {
            RaiseError(ERR_CONFIG, "TI Partition %u is too small for its Length", number);
        }
        if (!partition.Data().FitsIn(m_partitions[index + 1].start)) {
            RaiseError(ERR_CONFIG, "TI Partition %u overlaps the next partition", number);
        }
    }

    void DeselectGaps() const {
        u32 data_end = 0;
        for (const Partition& partition : m_partitions) {
            Deselect(BlockRange::Between(data_end, partition.start), Selection::Program);
            data_end = partition.Data().End();
        }
    }

    void PrepareDevice(u32 dut) override {
        MapBlocks(dut);
        FlashFxScheme::PrepareDevice(dut);
    }

    void MapBlocks(u32 dut) {
        m_block_map.Clear(dut);
        for (u32 index = 0; index < kTiPartitions; ++index) {
            const BlockRange blocks = m_partitions[index].Blocks();
            m_block_map.MapSkipping(dut, blocks, BlockRange::From(blocks.first));
            if (HoldsItsData(dut, index)) continue;
            // Whatever the host answers, this failure does not end the job.
            Post("Not enough blocks in partition %u on DUT%u \n", index, SocketOfDut(dut));
            Host().MisCompare(AlgorithmTypes::READ, DutBit(dut), 0, 1);
        }
    }

    // A partition's End may lie inside a later partition; its data may not meet that one's.
    bool HoldsItsData(u32 dut, u32 index) const {
        const Partition& partition = m_partitions[index];
        const u32 end = std::min(partition.Blocks().End(), NextDataStart(index));
        const BlockRange room = BlockRange::Between(partition.start, end);
        return BadBlocks(dut).CountIn(room) + partition.length <= room.count;
    }

    u32 NextDataStart(u32 index) const {
        u32 next = index + 1;
        while (next < kTiPartitions && m_partitions[next].length == 0) ++next;
        return m_partitions[next].start;
    }

    void AddSpareData(Bytes page) const override { PageWriter(*this, page).At(kMarkerOffset).U8(kMarker); }

    std::array<Partition, kTiPartitions + 1> m_partitions;
    BlockMap m_block_map{*this};
};

}  // namespace

NANDGANG_SCHEME(BBMgr_TIAndFFX, 92, "TI partiton + FFX Style", BBTIAndFFX);

}  // namespace nandgang
