// What the RBA family shares. Every bad block of a device, wherever it lies, takes the next good block of the
// reserve (RBA) in turn, so that a target can work the replacements out from the bad blocks alone.
#pragma once

#include "bbm/ReserveScheme.h"

namespace nandgang {

class RbaScheme : public ReserveScheme {
public:
    void Initialize() override;
    u32 NumBlocksProgGet() override { return NumBlocksReadGet(); }
    u32 NumBlocksReadGet() override { return m_usUBABlkAmount; }
    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override { TranslateReplacing(HomeBlock(logical), phys); }

protected:
    // The first `control_blocks` of the reserve are never replacements.
    explicit RbaScheme(const SchemeArgs& args, u32 control_blocks = 0)
        : ReserveScheme(args), m_control_blocks(control_blocks) {}

    // Initialize's steps that schemes vary: sizing the lists and reading where the areas lie; refusing a page format.
    virtual void InitializeAreas();
    virtual void CheckGeometry() const {}

    void PrepareDevice(u32 dut) override;

    // Bad blocks inside the reserve both shrink it and take a turn, so the last replacements may lie outside it.
    virtual void CreateMappings(u32 dut);

    // Fails the device when a replacement that would be written is not available. The others may lie anywhere.
    void CheckUsedReplacements(u32 dut);
    virtual bool IsReplacementUsed(u32 bad_block);
    virtual bool IsAvailable(u32 replacement) { return Reserve().Contains(replacement); }

    // For layouts that leave every image block at its own number, even inside the reserve.
    bool IsSelectedImageBlock(u32 block) { return block < NumBlocksProgGet() && IsSelected(block); }

    // Fails a device with more bad blocks than the reserve has replacements, and answers whether they fit.
    bool CheckReserveRoom(u32 dut);

    const u32 m_control_blocks;
};

}  // namespace nandgang
