// For a file system whose RBA is the device's last blocks, one for each bad block allowed. Page 0 of block 0:
//
//   0   the image's first eight bytes
//   8   bad block and replacement of every listed block; then 0xFF to the end of the spare area
#include "bbm/registry.h"
#include "schemes/fsformat/FsMapScheme.h"
#include "schemes/reports.h"

namespace nandgang {
namespace {

constexpr u32 kEntriesOffset = 8;

class BBMgrFS : public FsMapScheme {
public:
    using FsMapScheme::FsMapScheme;
    ~BBMgrFS() override { dbgprintf("BBMgrFS: dtor\n"); }

    void Initialize() override {
        Post("No image page get.\n");
        InitializeWithMapBlocks(1);
        PlaceReserveAtTop(m_max_bad_blocks);
        PostAreas();
        CheckAreas();
        CheckCapacity(UserBlocks());
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        if (blk != 0 || page != 0) return BadBlockMgr::PageDataGet(blk, page, info);
        return m_pFSMapPage0.ServeOverlaid(ImagePage(blk, page, info), [this](u32 dut, Bytes copy) {
            PageWriter(*this, copy).At(kEntriesOffset).Copy(m_pFSMap.Page(dut).subspan(kEntriesOffset));
        });
    }

private:
    ByteOrder EntryOrder() const {
        return m_dev_word_size == 2 && !Host().OptionGet(kByteSwapOption) ? ByteOrder::Big : ByteOrder::Little;
    }

    void BMPBufferGenerate(u32 dut) override {
        const BadBlockList& bad_blocks = BadBlocks(dut);
        if (bad_blocks.Contains(0)) FailDut({dut, 0}, "Block 0 for map table is bad on DUT%u.", dut + 1);

        PageWriter map(*this, m_pFSMap.Fresh(dut), EntryOrder());
        if (!CheckListRoom(*this, dut, (m_page_sz_bytes - kEntriesOffset) / kEntryBytes)) return;
        map.At(kEntriesOffset).Pairs(bad_blocks.Entries());
    }

    DutPages m_pFSMap{*this, 1, kNoMapMemory};
    DutPages m_pFSMapPage0{*this, 1, kNoPageMemory};
};

}  // namespace

NANDGANG_SCHEME(BBMgr_FS, 11, "File System style", BBMgrFS);

}  // namespace nandgang
