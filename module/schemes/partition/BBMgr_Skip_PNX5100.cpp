// Seven fixed partitions, whose places depend on the size of the page and of the device.
#include "bbm/registry.h"
#include "schemes/partition/FixedPartitionScheme.h"

namespace nandgang {
namespace {

constexpr u32 kLargePageWords = 2048;

struct Layout {
    u32 page_words;
    u32 device_blocks;
    std::array<u32, 7> starts;
};

constexpr Layout kLayouts[] = {
    {kSmallPageWords, 1024, {0, 40, 64, 88, 320, 416, 512}},
    {kSmallPageWords, 2048, {0, 72, 128, 192, 512, 704, 896}},
    {kSmallPageWords, 4096, {0, 128, 256, 384, 1024, 1408, 1664}},
    {kSmallPageWords, 8192, {0, 192, 384, 1024, 1664, 2048, 2304}},
    {kSmallPageWords, 16384, {0, 640, 1024, 2048, 3072, 4096, 5120}},
    {kLargePageWords, 1024, {0, 24, 48, 128, 208, 256, 288}},
    {kLargePageWords, 2048, {0, 80, 182, 256, 384, 512, 640}},
};

class BBMgr_Skip_PNX5100 : public FixedPartitionScheme {
public:
    using FixedPartitionScheme::FixedPartitionScheme;
    ~BBMgr_Skip_PNX5100() override { dbgprintf("BBMgr_Skip_PNX5100: dtor\n"); }

private:
    std::span<const u32> PartitionStarts() const override {
        for (const Layout& layout : kLayouts) {
            if (layout.page_words == m_page_size && layout.device_blocks == m_dev_blocks) return layout.starts;
        }
        if (m_page_size == kSmallPageWords) RaiseError(ERR_CONFIG, "THIS SIZE is NOT supported, yet");
        if (m_page_size == kLargePageWords) RaiseError(ERR_CONFIG, "THIS LARGE PAGE SIZE is NOT supported, yet");
        RaiseError(ERR_CONFIG, "Other PAGE SIZE is NOT supported");
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Skip_PNX5100, 155, "Skip PNX5100", BBMgr_Skip_PNX5100);

}  // namespace nandgang
