// Four fixed areas, each of which may have as many bad blocks as it has spares:
//
//   blocks                spares
//   0                     none
//   1-13                  3
//   14 up to the border   50
//   from the border       150
#pragma once

#include "schemes/skip/AreaScheme.h"

namespace nandgang {

class FourAreaScheme : public AreaScheme {
public:
    void Initialize() override;
    int BadBlocksReadNotify() override;

protected:
    // How often a device is reported when an area has run out of spares.
    enum class Reports { Once, PerBadBlock };

    FourAreaScheme(const SchemeArgs& args, u32 border, Reports reports)
        : AreaScheme(args), m_border(border), m_reports(reports) {}

private:
    Area AreaOf(u32 block) const override;
    void TranslateSpare(u32 logical, PhysBlocks& phys) override;
    void PrepareDevice(u32 dut) override;
    void SetSetcotFlag() const;

    std::array<Area, 4> Areas() const;

    const u32 m_border;
    const Reports m_reports;
};

}  // namespace nandgang
