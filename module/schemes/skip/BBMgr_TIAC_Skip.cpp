// Skipping for no more blocks than the user's image needs, with a list of the bad blocks in pages 9 and 10 of block 0.
#include "bbm/registry.h"
#include "schemes/reports.h"
#include "schemes/skip/BlockZeroTableScheme.h"

namespace nandgang {
namespace {

constexpr u32 kFirstTablePage = 9;
constexpr u32 kTablePages = 2;
constexpr u32 kSlotBytes = 4;

class BBMgr_TIAC_Skip : public BlockZeroTableScheme {
public:
    using BlockZeroTableScheme::BlockZeroTableScheme;
    ~BBMgr_TIAC_Skip() override { dbgprintf("BBMgr_TIAC_Skip: dtor\n"); }

    void Initialize() override {
        // The size is taken to be that of the main areas alone.
        const auto size = static_cast<u32>(std::min<u64>(UserDataSize(), std::numeric_limits<u32>::max()));
        const u64 with_spares = size + u64{DivideRoundingUp(size, m_page_size)} * m_spare_size;
        m_user_blocks = static_cast<u32>((with_spares + ImageOffset(1) - 1) / ImageOffset(1));
        BlockZeroTableScheme::Initialize();
    }

    u32 NumBlocksProgGet() override {
        const u32 room = SkipScheme::NumBlocksProgGet();
        return m_user_blocks != 0 ? std::min(room, m_user_blocks) : room;
    }

private:
    u32 SlotsPerPage() const { return m_page_size / kSlotBytes; }

    PageRange TablePages() override { return {kFirstTablePage, kTablePages}; }
    void PrepareDevice(u32 dut) override { CheckListRoom(*this, dut, kTablePages * SlotsPerPage()); }

    // A 32-bit slot for each bad block, in the host's byte order. One that the image cannot reach stays blank.
    void WriteTablePage(u32 dut, u32 page, Bytes bytes) override {
        const u32 first_slot = (page - kFirstTablePage) * SlotsPerPage();
        const auto entries = BadBlocks(dut).FirstEntries(first_slot + SlotsPerPage());
        const u32 reach = NumBlocksProgGet() + BadBlocks(dut).Count();
        PageWriter table(*this, bytes, Host().OptionGet(kByteSwapOption) ? ByteOrder::Big : ByteOrder::Little);
        for (u32 slot = first_slot; slot < entries.size() && entries[slot].block < reach; ++slot) {
            table.U32(entries[slot].block);
        }
    }

    u32 m_user_blocks = 0;
};

}  // namespace

NANDGANG_SCHEME(BBMgr_TIAC_Skip, 46, "TIAC Skip", BBMgr_TIAC_Skip);

}  // namespace nandgang
