// What schemes share that keep the image in a user block area (UBA) and replace its bad blocks from a reserved
// block area (RBA): the areas' settings and checks, and the translation. Each scheme's Initialize calls the
// steps that apply to it.
#pragma once

#include "bbm/BadBlockMgr.h"

namespace nandgang {

class ReserveScheme : public BadBlockMgr {
public:
    using BadBlockMgr::BadBlockMgr;

protected:
    static constexpr const char* m_spec_func_RBA_start = "RBA area: Start block";
    static constexpr const char* m_spec_func_RBA_size = "RBA area: Number of blocks";
    static constexpr const char* m_spec_func_UBA_start = "UBA area: Start block";

    // Reads the RBA's size, allows a bad block for each of its blocks but the format's `control_blocks`, and
    // runs BadBlockMgr::Initialize. Error 553 for an RBA that is smaller than those or larger than the device.
    void InitializeWithReserve(u32 control_blocks);
    void RequireReserveOf(u32 least_blocks) const;

    // Makes the device's last `blocks` the RBA. One that is too large starts at block 0, for the checks to find.
    void PlaceReserveAtTop(u32 blocks);
    // Reads where both areas lie, and posts it.
    void ReadAreaSettings();
    void ReadReserveSettings();
    void PostReserve() const;
    void PostUserArea() const;

    // Error 553 unless the image and both areas fit the device, and the UBA starts clear of the RBA.
    void CheckAreas() const;
    void CheckAreasFitDevice() const;
    void CheckUserAreaClearOfReserve() const;

    // Sets m_usUBABlkAmount to the image's blocks from the UBA's start on, less an RBA that lies among them.
    void CountUserBlocks();

    // Both post how many bytes `blocks` hold; the check ends with error 41 when the user's image is larger.
    void PostCapacity(u32 blocks) const;
    void CheckCapacity(u32 blocks) const;

    BlockRange Reserve() const { return {m_usRBAStartNo, m_usRBABlkAmount}; }

    // Where an image block lies on a device without bad blocks: counted from the UBA's start, over the RBA.
    u32 HomeBlock(u32 logical) const;

    // Gives every bad block of the DUT in turn the next good block from `first` on, even beyond the RBA.
    void ReplaceInTurn(u32 dut, u32 first);

    u32 m_usRBAStartNo = 0;
    u32 m_usRBABlkAmount = 0;
    u32 m_usUBAStartNo = 0;
    u32 m_usUBABlkAmount = 0;  // the logical blocks that come from the image
};

}  // namespace nandgang
