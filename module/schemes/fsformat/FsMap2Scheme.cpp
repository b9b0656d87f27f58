/*
 * Builds a map of replaced blocks for each DUT and lays it over the first pages of image block 0.
 * LayOutAreas sizes the RBA, and with it the map, before BMPBufferGenerate fills a DUT's buffer.
 * PageDataGet later cuts that buffer at the end of page 0. The dump variant moves the image blocks
 * after block 0 and can change the entries' byte order.
 */
#include "schemes/fsformat/FsMap2Scheme.h"

namespace nandgang {
namespace {

constexpr u32 kZoneBlocks = 1024;
constexpr u32 kReserveBlocksPerZone = 20;

}  // namespace

void FsMap2Scheme::LayOutAreas() {
    PlaceReserveAtTop(m_dev_blocks / kZoneBlocks * kReserveBlocksPerZone);
    PostAreas();
    CheckAreas();
    // 8192 blocks give an RBA of 160 and a map of 640 bytes. At offset 12 in a 512-byte main area,
    // 500 bytes go to page 0 and 140 to page 1.
    RequireGeometry(MapBytes() <= RoomInPage0() + m_page_sz_bytes, "a map that fits two pages");
}

void FsMap2Scheme::WriteEntries(Bytes map, std::span<const BB_LIST_ENTRY> entries) const {
    PageWriter(*this, map).Pairs(entries);
}

void FsMap2Scheme::BMPBufferGenerate(u32 dut) {
    CheckMapBlock(dut);
    const Bytes map = m_pFSMap.All(dut);
    std::ranges::fill(map, kErasedByte);
    // The map has one place for each RBA block, so a longer bad-block list would overrun it. Such
    // a DUT keeps an erased map.
    if (FitsReserve(dut)) WriteEntries(map, BadBlocks(dut).EntriesIn({0, m_usRBAStartNo}));
}

ServedPage FsMap2Scheme::PageDataGet(u32 blk, u32 page, ImagePageInfo& info) {
    const ConstBytes image_page = ImagePage(blk, page, info);
    if (blk == 0 && page == 0) {
        return m_map_page.ServeOverlaid(image_page, [this](u32 dut, Bytes copy) {
            PageWriter(*this, copy).At(MapOffset()).Copy(Map(dut).first(std::min(MapBytes(), RoomInPage0())));
        });
    }
    if (!HoldsMapRemainder(blk, page)) return ServedPage::Shared(image_page);

    // The remainder takes the place of the image's own page 1. HoldsMapRemainder has made sure
    // that the map is longer than the room in page 0, so the subspan is valid.
    for (u32 dut : kDuts) PageWriter(*this, m_map_page.Fresh(dut)).Copy(Map(dut).subspan(RoomInPage0()));
    return m_map_page.Serve();
}

void FsMap2DumpScheme::Initialize() {
    InitializeWithMapBlocks(1);
    const u32 dump_start = SFValueGetPrivate("Dump Area Start Block");
    LayOutAreas();
    // The RBA start is known only after LayOutAreas. Refusing 0 also keeps the subtraction below
    // from wrapping.
    if (!BlockRange::Between(1, m_usRBAStartNo).Contains(dump_start)) {
        RaiseError(ERR_CONFIG, "Dump Area Start Block must lie between block 0 and the RBA.");
    }
    m_DumpOffset = dump_start - 1;

    Post("UBA_num_blocks = %u, Max user data size = 0x%llx bytes", UserBlocks(), Capacity());
    UserDataSizeCheck(Capacity());
}

void FsMap2DumpScheme::BlockNumTranslate(u32 logical, PhysBlocks& phys) {
    // Block 0 carries the map and must stay in place. With a dump start of 10 the offset is 9, so
    // image block 1 goes to block 10.
    TranslateReplacing(logical == 0 ? 0 : logical + m_DumpOffset, phys);
}

ServedPage FsMap2DumpScheme::PageDataGet(u32 blk, u32 page, ImagePageInfo& info) {
    if (HoldsMapRemainder(blk, page)) Post("data_offset = %u \n", RoomInPage0());
    return FsMap2Scheme::PageDataGet(blk, page, info);
}

void FsMap2DumpScheme::WriteEntries(Bytes map, std::span<const BB_LIST_ENTRY> entries) const {
    PageWriter(*this, map, m_dev_word_size == 2 ? ByteOrder::Big : ByteOrder::Little).Pairs(entries);
}

}  // namespace nandgang
