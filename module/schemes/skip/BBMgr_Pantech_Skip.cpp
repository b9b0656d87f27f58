// Three partitions on a small-page device, sized in bytes. What the image does not fill is not erased either.
#include "bbm/registry.h"
#include "schemes/skip/PantechScheme.h"

namespace nandgang {
namespace {

constexpr std::array<u32, 3> kPartitionEnds{1280, 3200, 3840};
constexpr std::array<u32, 3> kMostBytes{0x14A0000, 0x1EF0000, 0xA50000};
constexpr u32 kBlockBytes = 0x4200;

class BBMgr_Pantech_Skip : public PantechScheme {
public:
    explicit BBMgr_Pantech_Skip(const SchemeArgs& args) : PantechScheme(args, kPartitionEnds) {}
    ~BBMgr_Pantech_Skip() override { dbgprintf("BBMgr_Pantech_Skip: dtor\n"); }

    void Initialize() override {
        m_used_blocks = ReadSizes({m_sBootDMSSSize, m_sData1Size, m_sData2Size}, kMostBytes);
        for (u32& size : m_used_blocks) size = size / kBlockBytes + 1;
        RequireGeometry(m_dev_blocks >= Partition(2).first, "at least 3200 blocks");
        DeselectUnusedBlocks(Selection::Both);
        BadBlockMgr::Initialize();
    }

    int BadBlocksReadNotify() override {
        DeselectUnusedBlocks(Selection::Erase);
        const int stop = BadBlockMgr::BadBlocksReadNotify();
        CommitSelection();
        return stop;
    }

private:
    static constexpr const char* m_sBootDMSSSize = "Pantech: Boot and DMSS Size (in bytes)";
    static constexpr const char* m_sData1Size = "Pantech: Data 1 Size (in bytes)";
    static constexpr const char* m_sData2Size = "Pantech: Data 2 Size (in bytes)";

    void PrepareDevice(u32 dut) override {
        PantechScheme::PrepareDevice(dut);
        if (!IsInPlay(dut)) return;
        for (u32 index = 0; index < kPartitions; ++index) EraseSparesInUse(dut, Partition(index));
    }

    // The full erase takes its selection for device blocks, so it has to be told where bad blocks push the image.
    void EraseSparesInUse(u32 dut, const Area& partition) const {
        for (u32 block = partition.first; block < std::min(partition.first_spare, m_dev_blocks); ++block) {
            const u32 place = BadBlocks(dut).Skip(block, partition.first);
            if (partition.Spares().Contains(place) && Host().SectorFlagGet(ERASE_LIST, block)) {
                Select({place, 1}, Selection::Erase);
            }
        }
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Pantech_Skip, 19, "Pantech Bad Block Management", BBMgr_Pantech_Skip);

}  // namespace nandgang
