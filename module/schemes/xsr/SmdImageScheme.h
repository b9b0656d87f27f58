// GBBM 2.2 in the SMD image format. On large pages a map may run on into a second sector; on pages of 2048 words
// both UPCB blocks are written, each with the job's extended partition information (EPIA) behind its control sector.
#pragma once

#include "schemes/xsr/Gbbm22Scheme.h"

namespace nandgang {

class SmdImageScheme : public Gbbm22Scheme {
public:
    u32 NumBlocksReadGet() override { return m_usUBABlkAmount; }

protected:
    explicit SmdImageScheme(const SchemeArgs& args);

private:
    void InitializePartInfo() override { m_partitions.ReadExactly(SFValueGetPrivate("NumOfPartEntry")); }
    void ReadSectorSettings() override;
    void CopyText(const char* setting, PageWriter& to) const;

    u32 MostMapEntries() const override { return 2 * kMapEntriesPerSector; }
    bool HasRoomForEachMap(u32 dut) const;
    void PCBBufferGenerate(u32 dut) override;
    Gbbm2Sector EpiaPage() const;

    ServedPage GeneratedPageGet(u32 index, u32 page, ImagePageInfo& info) override;

    Gbbm2Sector m_epia;  // its main bytes, as the settings give them
};

}  // namespace nandgang
