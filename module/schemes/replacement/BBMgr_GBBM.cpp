#include "schemes/replacement/BBMgr_GBBM.h"

#include "bbm/registry.h"
#include "schemes/reports.h"

namespace nandgang {
namespace {

// The generated blocks in order, and the one that is only kept free.
constexpr std::array kPlaces{kBottom1st, kBottom2nd, kTop3rd, kTop2nd, kTop1st, kBottom3rd};
constexpr ControlPlace kMapABlock = kBottom1st;
constexpr ControlPlace kMapBBlock = kTop3rd;
constexpr ControlPlace kPartInfoBlock = kTop1st;

}  // namespace

BBMgr_GBBM::BBMgr_GBBM(const SchemeArgs& args, const Format& format)
    : LockedAreaScheme(args, kPlaces, 1), m_format(format) {}

BBMgr_GBBM::~BBMgr_GBBM() {
    dbgprintf("BBMgr_GBBM: dtor\n");
}

void BBMgr_GBBM::Initialize() {
    RequireSectorWithSpare();
    InitializeAreas();
    m_os_partition = {SFValueGetPrivate(m_OS_startblk_str), SFValueGetPrivate(m_OS_numblks_str)};
    m_UnlockedAreaStartBlk = m_os_partition.End();
    PostUnlockedArea();
    PartInfoBlkGenerate();
    CheckLayoutAndCountBlocks();
    SelectGeneratedBlocks();
}

GbbmPartInfoPage BBMgr_GBBM::PartInfo() const {
    return {
        .signature = {SFValueGetPrivate("Partition Info Signature (first half)"),
                      SFValueGetPrivate("Partition Info Signature (second half)")},
        .version = SFValueGetPrivate("Partition Info version"),
        .unlocked_start = m_UnlockedAreaStartBlk,
        .partition_versions = {SFValueGetPrivate("Version Partition 0"), SFValueGetPrivate("Version Partition 1")},
    };
}

void BBMgr_GBBM::PartInfoBlkGenerate() {
    const GbbmPartInfoPage info = PartInfo();
    const std::array partitions{m_os_partition, Areas().unlocked};

    PageWriter(*this, m_part_info, ByteOrder::Big).U32(info.signature[0]).U32(info.signature[1]);
    PageWriter fields(*this, m_part_info);
    fields.At(sizeof(info.signature)).U32(info.version).U32(info.unlocked_start).U32(partitions.size());
    for (u32 number = 0; number < partitions.size(); ++number) {
        fields.U32(partitions[number].first).U32(partitions[number].count);
        fields.U32(number).U32(info.partition_versions[number]);
    }
    SetSpareAreaValues(m_part_info);
}

void BBMgr_GBBM::PrepareDevice(u32 dut) {
    CalculateReplacementBlks(dut);
    const bool fits = CheckMapRoom(*this, dut, m_format.most_entries);
    for (Map map : {kMapA, kMapB}) {
        const Bytes page = m_maps.Fresh(dut, map);
        if (!fits) continue;
        BMPBufferGenerate(dut, map, page);
        SetSpareAreaValues(page);
    }
}

void BBMgr_GBBM::BMPBufferGenerate(u32 dut, Map map, Bytes page) const {
    const BlockRange listed = map == kMapA ? BlockRange::From(m_UnlockedAreaStartBlk) : Areas().locked;
    WriteRbaBmpPage(*this, page, RbaBmpPage::LittleEndian, BadBlocks(dut).EntriesIn(listed));
}

// The GbbmSpare, on every page size: bytes 6-8 the plain code of the first sector, 9-10 zero, the rest 0xFF.
void BBMgr_GBBM::SetSpareAreaValues(Bytes page) const {
    constexpr u32 kCodeInSpare = 6;
    PageWriter writer(*this, page);
    writer.At(m_mainarea_sz_bytes + kCodeInSpare).Copy(EccGen3(writer.Sector(), false)).U16(0);
}

ServedPage BBMgr_GBBM::GeneratedPageGet(u32 index, u32 page, ImagePageInfo& /*info*/) {
    const ControlPlace place = kPlaces[index];
    if (place == kMapABlock && page < m_format.map_copies) return m_maps.Serve(kMapA);
    if (place == kMapBBlock && page < m_format.map_copies) return m_maps.Serve(kMapB);
    if (place == kPartInfoBlock && page < m_format.part_info_copies) return ServedPage::Shared(m_part_info);
    return ServedPage::Shared(BlankPage());
}

NANDGANG_SCHEME(BBMgr_GBBM, 3, "Samsung GBBM style", BBMgr_GBBM);

}  // namespace nandgang
