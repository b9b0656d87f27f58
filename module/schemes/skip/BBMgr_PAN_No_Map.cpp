// The image fills a boot area at the start of the device, whose bad blocks are replaced in order from the area's top.
// No map is written: the target finds the replacements by the same rule.
#include "bbm/registry.h"

namespace nandgang {
namespace {

struct BootArea {
    u32 page_size;  // in bus words
    u32 pages_per_block;
    u32 blocks;
    u32 reserve_blocks;

    BlockRange Reserve() const { return {blocks - reserve_blocks, reserve_blocks}; }
};

constexpr BootArea findNumBootBlocks[] = {{512, 32, 1024, 32}, {2048, 64, 512, 32}, {4096, 64, 256, 16}};

class BBMgrPAN_No_Map : public BadBlockMgr {
public:
    using BadBlockMgr::BadBlockMgr;
    ~BBMgrPAN_No_Map() override { dbgprintf("BBMgrPAN_No_Map: dtor\n"); }

    void Initialize() override {
        RequireGeometry(m_reserve.FitsIn(m_dev_blocks), "a device that holds its whole boot area");
        BadBlockMgr::Initialize();
        Deselect(BlockRange::Between(m_reserve.first, m_dev_blocks), Selection::Program);
    }

    int BadBlocksReadNotify() override {
        CheckBadBlockLimits();
        for (u32 dut : kDuts) PrepareDevice(dut);
        return StopRequested();
    }

    u32 NumBlocksProgGet() override { return std::min(m_img_blocks, m_reserve.first); }
    u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override { TranslateReplacing(logical, phys); }

private:
    BlockRange FindReserve() const {
        for (const BootArea& area : findNumBootBlocks) {
            if (area.page_size == m_page_size && area.pages_per_block == m_pages_per_block) return area.Reserve();
        }
        RaiseError(ERR_ADDRESS, "Device with these parameters is not found in table");
    }

    // The limit counts the bad blocks of the whole device, so the reserve cannot run out on one that passes.
    void PrepareDevice(u32 dut) override {
        BadBlockList& list = m_bad_list[dut];
        if (list.Count() > m_reserve.count) {
            FailDut(dut, "Too many bad blocks in SKT%u (%u bad blks)", SocketOfDut(dut), list.Count());
        }
        ReserveAllocator replacements(list, m_reserve);
        for (BB_LIST_ENTRY& bad : list) bad.replacement = replacements.TakeHighest();
    }

    const BlockRange m_reserve = FindReserve();
};

}  // namespace

NANDGANG_SCHEME(BBMgr_PAN_No_Map, 127, "PAN No Map style", BBMgrPAN_No_Map);

}  // namespace nandgang
