// First-generation GBBM. The locked area is the OS partition, and the reserve keeps three good blocks at each end:
//
//   | map A | blank | unused | replacements -> ... <- replacements | map B | blank | partition information |
//
// Map A lists the bad blocks from the unlocked area on, map B those below it.
#pragma once

#include "schemes/replacement/LockedAreaScheme.h"
#include "schemes/replacement/RbaBmpPage.h"

namespace nandgang {

// The words of the partition-information page that the target's version decides. The signature is stored high byte
// first, and all else low byte first.
//
//   bytes 0-7     signature
//         8-11    version
//         12-15   unlocked start
//         16-19   2, the number of partitions
//         20-35   the OS partition: start, blocks, 0, version
//         36-51   the rest up to the reserve: start, blocks, 1, version
struct GbbmPartInfoPage {
    std::array<u32, 2> signature;
    u32 version;
    u32 unlocked_start;
    std::array<u32, 2> partition_versions;
};

class BBMgr_GBBM : public LockedAreaScheme {
public:
    struct Format {
        u32 most_entries = kMapEntriesPerSector;
        u32 map_copies = 1;  // in the first pages of their blocks
        u32 part_info_copies = 1;
    };

    explicit BBMgr_GBBM(const SchemeArgs& args) : BBMgr_GBBM(args, Format{}) {}
    ~BBMgr_GBBM() override;

    void Initialize() override;

protected:
    enum Map : u32 { kMapA, kMapB, kMapCount };

    BBMgr_GBBM(const SchemeArgs& args, const Format& format);

    virtual GbbmPartInfoPage PartInfo() const;

    // Writes the main area of a map into `page`, which is blank.
    virtual void BMPBufferGenerate(u32 dut, Map map, Bytes page) const;

    virtual void SetSpareAreaValues(Bytes page) const;

private:
    void PartInfoBlkGenerate();
    void PrepareDevice(u32 dut) override;
    ServedPage GeneratedPageGet(u32 index, u32 page, ImagePageInfo& info) override;

    const Format m_format;
    BlockRange m_os_partition;
    DutPages m_maps{*this, kMapCount};
    HostArray<u8> m_part_info{Host(), m_page_sz_bytes, kErasedByte};
};

}  // namespace nandgang
