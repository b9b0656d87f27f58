// The second form of the file-system map. The RBA is the device's last 20 blocks per whole 1024, and the map has a
// four-byte place for each of them: an entry for every bad block below the RBA, then 0xFF.
//
//   block 0, page 0   the image's page, with the map from the format's offset up to the end of the main area
//   block 0, page 1   only if the map is longer: its remainder from byte 0, then 0xFF
#pragma once

#include "schemes/fsformat/FsMapScheme.h"
#include "schemes/reports.h"

namespace nandgang {

class FsMap2Scheme : public FsMapScheme {
public:
    using FsMapScheme::FsMapScheme;

    int BadBlocksReadNotify() override { return PrepareDevicesThatFitReserve(); }
    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override;

protected:
    // Where the map starts in page 0.
    virtual u32 MapOffset() const { return 12; }
    virtual void WriteEntries(Bytes map, std::span<const BB_LIST_ENTRY> entries) const;

    // Places the RBA, and refuses a device or an image that the format cannot take.
    void LayOutAreas();

    u32 RoomInPage0() const { return m_mainarea_sz_bytes - MapOffset(); }
    bool HoldsMapRemainder(u32 blk, u32 page) const { return blk == 0 && page == 1 && MapBytes() > RoomInPage0(); }

private:
    u32 MapBytes() const { return kEntryBytes * m_usRBABlkAmount; }
    ConstBytes Map(u32 dut) { return m_pFSMap.All(dut).first(MapBytes()); }
    void BMPBufferGenerate(u32 dut) override;

    DutPages m_pFSMap{*this, 2, kNoMapMemory};
    DutPages m_map_page{*this, 1, kNoMapMemory};
};

// The same with a dump area: image block 0 stays in block 0, and the others lie from "Dump Area Start Block" on.
// The entries are high byte first on a 16-bit bus.
class FsMap2DumpScheme : public FsMap2Scheme {
public:
    using FsMap2Scheme::FsMap2Scheme;

    void Initialize() override;
    u32 NumBlocksProgGet() override { return std::min(m_img_blocks, UserBlocks() - m_DumpOffset); }
    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override;
    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override;

protected:
    void WriteEntries(Bytes map, std::span<const BB_LIST_ENTRY> entries) const override;

private:
    u32 m_DumpOffset = 0;  // the blocks left out between block 0 and the dump area
};

}  // namespace nandgang
