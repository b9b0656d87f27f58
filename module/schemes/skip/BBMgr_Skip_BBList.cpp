// Skipping, with the number of bad blocks patched into the image's first page and their list in place of the second.
#include "bbm/registry.h"
#include "schemes/skip/BlockZeroTableScheme.h"

namespace nandgang {
namespace {

constexpr u32 kCountPage = 0;
constexpr u32 kCountOffset = 41;
constexpr u32 kEntryBytes = 2;

class BBMgr_Skip_BBL : public BlockZeroTableScheme {
public:
    explicit BBMgr_Skip_BBL(const SchemeArgs& args)
        : BlockZeroTableScheme(args, "Allocation of Bad Block Number page Failed.") {
        dbgprintf("BBMgr_Skip_BBL: ctor\n");
    }
    ~BBMgr_Skip_BBL() override { dbgprintf("BBMgr_Skip_BBL: dtor\n"); }

    void Initialize() override {
        BlockZeroTableScheme::Initialize();
        if (m_max_bad_blocks > m_page_size / kEntryBytes) {
            RaiseError(ERR_CONFIG, "Too many Bad Block Number locations needed!!");
        }
    }

private:
    PageRange TablePages() override { return {kCountPage, 2}; }
    bool KeepsImageData(u32 page) const override { return page == kCountPage; }

    // page 0  the image's, with the number of bad blocks in byte 41
    // page 1  the bad blocks in 16 bits each, big-endian
    void WriteTablePage(u32 dut, u32 page, Bytes bytes) override {
        PageWriter table(*this, bytes, ByteOrder::Big);
        if (page == kCountPage) {
            table.At(kCountOffset).U8(BadBlocks(dut).Count());
        } else {
            table.Blocks(BadBlocks(dut).Entries());
        }
    }
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Skip_BBList, 101, "Skip with BB list", BBMgr_Skip_BBL);

}  // namespace nandgang
