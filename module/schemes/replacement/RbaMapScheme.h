// The RBA schemes that write a map. Their reserve is laid out as
//
//   | map block | second map block, or unused | unused | replacements ...
//
// and the algorithm sees the map blocks as logical blocks that follow the image's.
#pragma once

#include "schemes/replacement/RbaBmpPage.h"
#include "schemes/replacement/RbaScheme.h"

namespace nandgang {

struct RbaMapLayout {
    u32 map_blocks = 1;
    u32 copies = 1;  // the map blocks that get the map in page 0; any other stays blank
    u32 control_blocks = 3;
    const char* no_memory = kNoHostMemory;
};

class RbaMapScheme : public RbaScheme {
public:
    u32 NumBlocksProgGet() override { return m_usUBABlkAmount + m_layout.map_blocks; }
    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override;
    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override;

protected:
    explicit RbaMapScheme(const SchemeArgs& args, const RbaMapLayout& layout = {})
        : RbaScheme(args, layout.control_blocks), m_pages(*this, 1, layout.no_memory), m_layout(layout) {}

    void CheckGeometry() const override { RequireSectorWithSpare(); }
    void PrepareDevice(u32 dut) override;
    bool IsReplacementUsed(u32 bad_block) override;

    // Each fails a device that the format cannot serve. The second answers whether the map can be written.
    virtual void CheckMapBlocks(u32 dut) = 0;
    virtual bool CheckRoom(u32 dut);

    // Writes the device's map into `page`, which is blank.
    virtual void BMPBufferGenerate(u32 dut, Bytes page) = 0;

    BlockRange MapBlocks() const { return {m_usRBAStartNo, m_layout.map_blocks}; }

    DutPages m_pages;

private:
    const RbaMapLayout m_layout;
};

}  // namespace nandgang
