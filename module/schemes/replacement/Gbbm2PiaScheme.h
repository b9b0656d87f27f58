// The schemes whose LPCB block also has a partition information area (PIA): the job's partition table as an XSR
// partition sector.
#pragma once

#include "schemes/replacement/Gbbm2Scheme.h"
#include "schemes/replacement/PartitionSettings.h"

namespace nandgang {

// GBBM2 targets with a PIA expect the locked area's map at this age.
inline constexpr u16 kPiaLockedMapAge = 0;

class Gbbm2PiaScheme : public Gbbm2Scheme {
public:
    void Initialize() override;

protected:
    using Gbbm2Scheme::Gbbm2Scheme;

    virtual void InitializePartInfo() { m_partitions.InitializePartInfo(); }
    ServedPage GeneratedPageGet(u32 index, u32 page, ImagePageInfo& info) override;

    // Gives generated block `index` the partition sector.
    void WritePartitions(u32 dut, u32 index);

    PartitionSettings m_partitions{*this};
};

}  // namespace nandgang
