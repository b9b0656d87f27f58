// The layout of the GBBM, GBBM2 and GBBM 2.2 schemes:
//
//   | outside the image | locked area | unlocked area | reserve (RBA) |
//   0                   UBA start     unlocked start  RBA start       device end
//
// The control blocks lie at both ends of the reserve. The algorithm sees them as generated logical blocks that
// follow the image's.
#pragma once

#include "bbm/ReserveScheme.h"
#include "schemes/replacement/reserve_plan.h"

namespace nandgang {

class LockedAreaScheme : public ReserveScheme {
public:
    u32 NumBlocksProgGet() override { return GeneratedBlocks().End(); }
    u32 NumBlocksReadGet() override { return m_usUBABlkAmount; }
    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override;
    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override;

protected:
    static constexpr const char* m_unlocked_start_str = "Unlocked area: Start block";
    static constexpr const char* m_OS_startblk_str = "OS: Start block";
    static constexpr const char* m_OS_numblks_str = "OS: Number of blocks";

    // `places` has the control blocks in the order of their logical blocks. The last `kept_free` of them are only
    // set aside and have no logical block.
    LockedAreaScheme(const SchemeArgs& args, std::span<const ControlPlace> places, u32 kept_free = 0)
        : ReserveScheme(args), m_places(places), m_generated_count(static_cast<u32>(places.size()) - kept_free) {}

    // A page of the `index`-th generated block.
    virtual ServedPage GeneratedPageGet(u32 index, u32 page, ImagePageInfo& info) = 0;

    // The steps of Initialize: the lists and where UBA and RBA lie; then, with m_UnlockedAreaStartBlk set, the rest.
    void InitializeAreas();
    void PostUnlockedArea() const;
    void CheckLayoutAndCountBlocks();
    void SelectGeneratedBlocks();

    // Chooses the device's control blocks and replacements.
    void CalculateReplacementBlks(u32 dut);

    // The locked area's map also lists the bad blocks below the UBA.
    virtual ReserveAreas Areas() const;

    BlockRange GeneratedBlocks() const { return {m_usUBABlkAmount, m_generated_count}; }
    u32 ControlBlock(u32 dut, ControlPlace place) const { return m_control_blocks[dut][place]; }

    // Where the `index`-th generated block lies on the device.
    u32 BlockOf(u32 dut, u32 index) const { return ControlBlock(dut, m_places[index]); }

    u32 m_UnlockedAreaStartBlk = 0;

private:
    u32 GeneratedIndex(u32 logical) const;

    const std::span<const ControlPlace> m_places;
    const u32 m_generated_count;
    PerDut<ControlBlocks> m_control_blocks{};
};

}  // namespace nandgang
