// For a file system whose header, in the image's first page, says where its RBA is. The image passes over the RBA,
// and page 0 of its blocks 0 and 1 gets the map, little-endian:
//
//   36   the RBA's first block and its size, as in the header
//   40   bad block and replacement of every listed block; 0xFF in the rest of a place for each one allowed
#include "bbm/registry.h"
#include "schemes/fsformat/FsMapScheme.h"
#include "schemes/reports.h"

namespace nandgang {
namespace {

constexpr u32 kMapCopies = 2;
constexpr u32 kHeaderOffset = 36;
constexpr u32 kEntriesOffset = 40;
constexpr u32 kMostEntries = 117;

class BBMgrFSMap : public FsMapScheme {
public:
    using FsMapScheme::FsMapScheme;
    ~BBMgrFSMap() override { dbgprintf("BBMgrFSMap: dtor\n"); }

    void Initialize() override {
        const PageReader header(*this, ImageStart(2 * m_pages_per_block));
        m_usRBAStartNo = header.U16(kHeaderOffset);
        m_usRBABlkAmount = header.U16(kHeaderOffset + 2);
        m_max_bad_blocks = std::min(m_usRBABlkAmount, kMostEntries);
        InitializeWithMapBlocks(kMapCopies);
        RequireGeometry(kHeaderOffset + MapBytes() <= m_page_sz_bytes, "pages with room for the map");

        PostAreas();
        CheckAreasFitDevice();
        if (Reserve().End() == m_dev_blocks) RaiseError(ERR_CONFIG, "RBA area exceeds device size.");
        CheckUserAreaClearOfReserve();
        CheckCapacity(UserBlocks());
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        if (blk >= kMapCopies || page != 0) return BadBlockMgr::PageDataGet(blk, page, info);
        return m_pFSMapPage0.ServeOverlaid(ImagePage(blk, page, info), [this](u32 dut, Bytes copy) {
            PageWriter(*this, copy).At(kHeaderOffset).Copy(m_pFSMap.Page(dut).first(MapBytes()));
        });
    }

private:
    u32 MapBytes() const { return kEntriesOffset - kHeaderOffset + kEntryBytes * m_max_bad_blocks; }

    void BMPBufferGenerate(u32 dut) override {
        const BadBlockList& bad_blocks = BadBlocks(dut);
        if (bad_blocks.CountIn({0, kMapCopies}) != 0) FailForBothMapBlocks(*this, dut);
        const auto lands_on_user_block = [this](const BB_LIST_ENTRY& bad) {
            return !Reserve().Contains(bad.block) && !Reserve().Contains(bad.replacement);
        };
        if (IsInPlay(dut) && std::ranges::any_of(bad_blocks, lands_on_user_block)) {
            FailDut(dut, "Not enough good blocks in the RBA on DUT%u", dut + 1);
        }
        PageWriter(*this, m_pFSMap.Fresh(dut)).U16(m_usRBAStartNo).U16(m_usRBABlkAmount).Pairs(bad_blocks.Entries());
    }

    DutPages m_pFSMap{*this, 1, kNoMapMemory};
    DutPages m_pFSMapPage0{*this, 1, kNoPageMemory};
};

}  // namespace

NANDGANG_SCHEME(BBMgr_FSMap, 7, "File System Map style", BBMgrFSMap);

}  // namespace nandgang
