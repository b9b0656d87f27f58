// Skipping in groups of four: a bad block takes its whole group with it. The image opens with a partition table, for
// which the first 20 blocks are the primary area; a flag of the host's has the blocks behind the table start there.
#include "bbm/BBMgr_Skip.h"
#include "bbm/registry.h"

namespace nandgang {
namespace {

constexpr u32 kGroupBlocks = 4;
constexpr u32 kPrimaryAreaBlocks = 20;

// The value of the host's record flag that moves blocks behind the primary area.
constexpr u32 kMoveFlag = 1;

class BBMgr_4_Blk_Skip : public SkipScheme {
public:
    using SkipScheme::SkipScheme;
    ~BBMgr_4_Blk_Skip() override { dbgprintf("BBMgr_4_Blk_Skip: dtor\n"); }

    void Initialize() override {
        std::array<u8, 4> magic{};
        CopyFromImage(0, magic);
        if (LoadBe32(magic) != SFValueGetPrivate(m_Table_Magic)) RaiseError(ERR_CONFIG, "Magic Number mismatch");
        m_table_blocks = SFValueGetPrivate(m_Logical_Block);
        if (m_table_blocks == 0) RaiseError(ERR_CONFIG, "'%s' must not be 0", m_Logical_Block);

        ReadRequiredGoodArea();
        Post("m_spare_area_type=%s", "used");
        AllocateLists(kGroupBlocks - 1);
    }

    int ReportBadBlock(u16 dut_mask, u32 blk) override {
        RequireInitialized();
        for (u32 dut : kDuts) {
            if (HasDut(dut_mask, dut)) ListGroup(dut, blk);
        }
        return StopRequested();
    }

    int BadBlocksReadNotify() override {
        m_record_flag = 0;
        MapBlocks();
        for (bool usable : m_primary_usable) {
            if (!usable) Post("There are too many bad blocks in Primary Partition Area\n");
        }
        return 0;
    }

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override {
        for (u32 dut : kDuts) {
            phys[dut] = BadBlocks(dut).Skip(Moved(logical));
            if (phys[dut] >= m_dev_blocks && IsInPlay(dut)) RaiseNoPlace(dut, logical);
        }
    }

    // What it learns from the host's record also holds for the translations that follow.
    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        m_move_bound = info.num_blocks - Gap();
        m_record_flag = info.host_flags[0];

        const bool all_usable = std::ranges::find(m_primary_usable, false) == m_primary_usable.end();
        if (all_usable || m_record_flag > kMoveFlag) return ServedPage::Shared(PageOf(Moved(blk), page, info));

        const bool moves = m_record_flag == kMoveFlag && blk < info.num_blocks - kPrimaryAreaBlocks;
        PageData pages;
        for (u32 dut : kDuts) pages[dut] = PageOf(moves ? blk + DistanceOn(dut, blk) : blk, page, info);
        return ServedPage::PerSocket(pages);
    }

private:
    static constexpr const char* m_Table_Magic = "4_Blk_Skip: Table Magic";
    static constexpr const char* m_Logical_Block = "4_Blk_Skip: Partition Table Size (in blocks)";

    void ListGroup(u32 dut, u32 bad_block) {
        BadBlockList& list = m_bad_list[dut];
        if (list.Count() >= m_max_bad_blocks) {
            FailDut(dut, "To many bad blocks on Skt%u, need:%u blocks", SocketOfDut(dut), list.Count() + 1);
        } else if (!list.Contains(bad_block)) {
            const u32 first = GroupOf(bad_block);
            for (u32 block = first; block < first + kGroupBlocks; ++block) list.List(block);
        }
    }

    // A group starts at a multiple of the table's size, or of its own where that would miss the block.
    u32 GroupOf(u32 block) const {
        const u32 offset = block % m_table_blocks;
        return block - (offset < kGroupBlocks ? offset : block % kGroupBlocks);
    }

    // Finds the devices whose primary area is usable. A run of listed blocks that leaves the area counts whole.
    void MapBlocks() {
        for (u32 dut : kDuts) {
            const BadBlockList& list = BadBlocks(dut);
            m_primary_usable[dut] = list.CountIn({0, list.NextGood(kPrimaryAreaBlocks - 1)}) < kPrimaryAreaBlocks - 1;
        }
    }

    // From the table's end to the primary area's.
    u32 Gap() const { return kPrimaryAreaBlocks - m_table_blocks; }

    u32 Moved(u32 blk) const {
        return m_record_flag == kMoveFlag && blk >= m_table_blocks && blk < m_move_bound ? blk + Gap() : blk;
    }

    u32 DistanceOn(u32 dut, u32 blk) const {
        if (!m_primary_usable[dut]) return kPrimaryAreaBlocks;
        return blk >= m_table_blocks ? Gap() : 0;
    }

    ConstBytes PageOf(u32 blk, u32 page, const ImagePageInfo& info) const {
        const ConstBytes data = BufferedPage(blk, page, info);
        if (data.empty()) RaiseOutsideBuffer(blk, page);
        return data;
    }

    u32 m_table_blocks = 0;
    u32 m_move_bound = 0;
    u32 m_record_flag = 0;
    PerDut<bool> m_primary_usable{};
};

}  // namespace

NANDGANG_SCHEME(BBMgr_4_Blk_Skip, 18, "Logical Block Bad Block Management", BBMgr_4_Blk_Skip);

}  // namespace nandgang
