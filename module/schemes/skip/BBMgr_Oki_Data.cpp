// Zones with a gapless image, 1001 blocks in the first. The target leaves free blocks anywhere in a zone, so a read
// takes in every good block and closes up the blank ones.
#include "bbm/pages.h"
#include "bbm/registry.h"
#include "schemes/skip/Zone1024.h"

namespace nandgang {
namespace {

// What "Oki Data: Add Bad Blocks" has marked bad, and how.
constexpr std::array<u32, 4> kAddedBadBlocks{2046, 2047, 4094, 4095};
constexpr u8 kMark = 0xF0;
constexpr int kMarkedPages = 2;
constexpr u32 kSmallPageMarkOffset = 517;
constexpr u32 kLargePageMarkOffset = 2048;

// The device blocks around the ends of the zones, for which a read shows its progress on the debug channel.
constexpr std::array kTracedBlocks{BlockRange::Inclusive(1011, 1029), BlockRange::Inclusive(2031, 2059),
                                   BlockRange::Inclusive(3061, 3079), BlockRange::Inclusive(4081, 4099)};

class BBMgr_Oki_Data : public CompactZoneScheme {
public:
    explicit BBMgr_Oki_Data(const SchemeArgs& args) : CompactZoneScheme(args, Zone1024::kImageBlocks + 1) {}
    ~BBMgr_Oki_Data() override { dbgprintf("BBMgr_Oki_Data: dtor\n"); }

    void Initialize() override {
        m_add_bad_blocks = Setting("Oki Data: Add Bad Blocks") != 0;
        CompactZoneScheme::Initialize();
        CommitSelection();
    }

    MARK_BAD_E GetBlocksToMarkBad(PerDut<int>& counts, PerDut<const u32*>& lists, Bytes mark_page,
                                  int& mark_pages) override {
        if (!m_add_bad_blocks) return MARK_BAD_NONE;
        counts.fill(
            static_cast<int>(std::ranges::lower_bound(kAddedBadBlocks, m_dev_blocks) - kAddedBadBlocks.begin()));
        lists.fill(kAddedBadBlocks.data());
        const u32 offset = HasSmallPages() ? kSmallPageMarkOffset : kLargePageMarkOffset;
        PageWriter(*this, mark_page).At(offset).U8(kMark);
        mark_pages = kMarkedPages;
        return MARK_BAD_WRITE;
    }

    void NewDevicesNotify() override {
        std::ranges::fill(m_blank_block, false);
        m_last_read_block = kNoBlock;
        BadBlockMgr::NewDevicesNotify();
    }

    u32 NumBlocksReadGet() override { return std::min(m_img_blocks, m_dev_blocks - BadBlocks(DutBeingRead()).Count()); }

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override {
        const bool reading = IsReadingImage();
        for (u32 dut : kDuts) phys[dut] = reading ? BlockToRead(dut, logical) : BlockNumTranslateProg(dut, logical);
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        if (CurrentOperation() != HOST_OP_VERIFY_AFTER_READ) return BadBlockMgr::PageDataGet(blk, page, info);
        const u32 block = BlockToRead(DutBeingRead(), blk);
        if (block >= m_dev_blocks || m_blank_block[block]) return ServedPage::Shared(BlankPage());
        return BadBlockMgr::PageDataGet(translateImageBlockNum(block), page, info);
    }

    Bytes PageDataGetRead(u32 blk, u32 page, ImagePageInfo& info) override {
        const u32 block = BlockToRead(DutBeingRead(), blk);
        if (block >= m_dev_blocks) return {};
        if (page == 0) {
            // What a broken-off read left unjudged lies in a buffer that is gone.
            if (blk != info.first_block) JudgeLastBlock();
            BeginBlock(block, info);
        }
        return PageWriter(*this, m_last_data).Span(page * m_page_sz_bytes, m_page_sz_bytes);
    }

    // Ends the read of a range, while the host's buffer is still there.
    void NewImageDataNotify() override { JudgeLastBlock(); }

private:
    // The order of a read: first the blocks that programming fills, then each zone's good spares. That keeps the
    // image block that is being filled in step with the range that the host has ready.
    u32 BlockToRead(u32 dut, u32 index) const {
        const u32 image_blocks = ImageBlocksOf(m_zone_count).first;
        if (index < image_blocks) return BlockNumTranslateProg(dut, index);

        u32 spare = index - image_blocks;
        for (u32 zone = 0; zone < m_zone_count; ++zone) {
            const BlockRange blocks = Zone1024::Blocks(zone);
            const u32 taken = ImageBlocksOf(zone).count + BadBlocks(dut).CountIn(blocks);
            const u32 good_spares = BlockRange::Between(taken, blocks.count).count;
            if (spare < good_spares) {
                return BadBlocks(dut).Skip(blocks.first + ImageBlocksOf(zone).count + spare, blocks.first);
            }
            spare -= good_spares;
        }
        const u32 behind_zones = Zone1024::Blocks(m_zone_count).first;
        return BadBlocks(dut).Skip(behind_zones + spare, behind_zones);
    }

    u32 translateImageBlockNum(u32 block) const {
        const u32 zone = block / Zone1024::kBlocks;
        const BlockRange before = BlockRange::Between(Zone1024::Blocks(zone).first, block);
        const auto blank = static_cast<u32>(std::count(&m_blank_block[before.first], &m_blank_block[block], true));
        return ImageBlocksOf(zone).first + before.count - blank - BadBlocks(DutBeingRead()).CountIn(before);
    }

    // A block beyond what its zone holds goes to the stray buffer too: it may be a blank spare.
    void BeginBlock(u32 block, const ImagePageInfo& info) {
        const u32 image_block = translateImageBlockNum(block);
        m_beyond_zone = !ImageBlocksOf(block / Zone1024::kBlocks).Contains(image_block);
        if (std::ranges::any_of(kTracedBlocks, [block](BlockRange traced) { return traced.Contains(block); })) {
            dbgprintf("Image Block: %u -> Device Block: %u\n", image_block, block);
        }

        const Bytes first_page = BufferedPage(image_block, 0, info);
        const bool in_range =
            !m_beyond_zone && !first_page.empty() && !BufferedPage(image_block, m_pages_per_block - 1, info).empty();
        m_last_data = {in_range ? first_page.data() : m_stray_block.data(), m_stray_block.size()};
        m_last_read_block = block;
        m_last_image_block = image_block;
    }

    // Whether a block is blank shows only once it has been read. Image block 0 counts even then.
    void JudgeLastBlock() {
        const u32 block = std::exchange(m_last_read_block, kNoBlock);
        if (block == kNoBlock) return;
        m_blank_block[block] = m_last_image_block != 0 && IsErased(m_last_data);
        if (m_blank_block[block] || m_last_data.data() != m_stray_block.data()) return;
        if (m_beyond_zone) RaiseError(ERR_CONFIG, "Improper Format - Device has over 1000 good blocks in a zone");
        RaiseError(ERR_ADDRESS, "Device block %u belongs in image block %u, outside the range being read", block,
                   m_last_image_block);
    }

    bool m_add_bad_blocks = false;
    HostArray<bool> m_blank_block{Host(), m_dev_blocks};

    // Takes a block whose place in the image is not in the host's range; nothing is lost if it proves blank.
    HostArray<u8> m_stray_block{Host(), u64{m_pages_per_block} * m_page_sz_bytes};

    u32 m_last_read_block = kNoBlock;  // until it has been judged
    u32 m_last_image_block = 0;
    bool m_beyond_zone = false;  // the block's image number lies beyond its zone
    Bytes m_last_data;
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Oki_Data, 106, "OKI DATA", BBMgr_Oki_Data);

}  // namespace nandgang
