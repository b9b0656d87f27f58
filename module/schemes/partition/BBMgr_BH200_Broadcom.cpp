// Partitions counted as a target sees the device: within a window of 512 MiB, with the address bits from 4 MiB up
// inverted. A smaller device lies at the top of the window; a partition that starts above it is not remapped.
#include "bbm/registry.h"
#include "schemes/partition/QmpScheme.h"

namespace nandgang {
namespace {

constexpr u32 kMiB = 1024 * 1024;
constexpr u32 kWindowBytes = 512 * kMiB;
constexpr u32 kUninvertedBytes = 4 * kMiB;
constexpr u32 kInvertedBits = kWindowBytes - kUninvertedBytes;

class BBMgr_BH200_Broadcom : public QmpScheme {
public:
    using QmpScheme::QmpScheme;
    ~BBMgr_BH200_Broadcom() override { dbgprintf("BBMgr_BH200_Broadcom: dtor\n"); }

    void Initialize() override {
        InitializeKeepingSelection();
        const u64 device_bytes = BlockBytes() * m_dev_blocks;
        m_dwStartOffset = device_bytes <= 128 * kMiB ? 384 * kMiB : device_bytes <= 256 * kMiB ? 256 * kMiB : 0;
        dbgprintf("m_dev_blocks = %u, m_dwStartOffset = 0x%4X\n", m_dev_blocks, m_dwStartOffset);
        RequireGeometry(device_bytes >= 128 * kMiB, "a device of at least 128 MiB");
        RequireGeometry(kUninvertedBytes % BlockBytes() == 0, "a block size that divides 4 MiB");
        for (const QmpPartition& partition : m_partitions) RequireRemapFits(partition);
    }

private:
    u64 BlockBytes() const { return u64{m_mainarea_sz_bytes} * m_pages_per_block; }
    bool IsRemapped(const QmpPartition& partition) const { return partition.start < kWindowBytes / BlockBytes(); }

    u32 Remap(u32 block) const {
        return static_cast<u32>(((block * BlockBytes() + m_dwStartOffset) ^ kInvertedBits) / BlockBytes());
    }

    u32 DeviceBlock(const QmpPartition& partition, u32 block) const override {
        return IsRemapped(partition) ? Remap(block) : block;
    }

    // The remap may take a partition off the device or into a partition that is not remapped, when the device ends
    // short of the window's top or the partition reaches out of the window.
    void RequireRemapFits(const QmpPartition& partition) const {
        if (!IsRemapped(partition)) return;
        for (u32 block = partition.start; block < std::min(partition.Blocks().End(), m_dev_blocks); ++block) {
            const u32 place = Remap(block);
            if (place >= m_dev_blocks) RaiseError(ERR_CONFIG, "Partition End Address exceeds device size.");
            const auto holds_place = [&](const QmpPartition& other) {
                return !IsRemapped(other) && other.Blocks().Contains(place);
            };
            if (std::ranges::any_of(m_partitions, holds_place)) RaiseError(ERR_CONFIG, "Partition overlap.");
        }
    }

    u32 m_dwStartOffset = 0;
};

}  // namespace

NANDGANG_SCHEME(BBMgr_BH200_Broadcom, 86, "BroadCom XOR Remapping", BBMgr_BH200_Broadcom);

}  // namespace nandgang
