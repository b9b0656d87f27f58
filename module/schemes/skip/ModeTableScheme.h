// Skipping behind a table block: the first good block of each device lists its bad blocks on every page, and the
// image follows. "device blocks offset" moves the image further up, and then no table is written.
#pragma once

#include "bbm/BBMgr_Skip.h"
#include "bbm/pages.h"

namespace nandgang {

// bytes     content
// 0-15      signature, filled up with 0xFF
// 16        number of bad blocks + 1, in 8 bits or 16
// then      two zero bytes
// then      an entry of 16 bits for each bad block
// the rest  0xFF, the spare area too
//
// Numbers are little-endian.
struct ModeTablePage {
    std::string_view signature;
    bool wide_count = false;

    // Unless 0, an entry is not the block's number but its word address shifted right by this much.
    u32 address_shift = 0;
};

class ModeTableScheme : public BBMgr_Skip {
public:
    void Initialize() override;
    u32 NumBlocksProgGet() override { return NumBlocksReadGet() + (m_dev_offset == 0 ? 1 : 0); }
    u32 NumBlocksReadGet() override { return std::min(m_img_blocks, GuaranteedGoodBlocks() - m_dev_offset); }
    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override {
        BBMgr_Skip::BlockNumTranslate(GoodBlockOf(logical), phys);
    }
    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override;

protected:
    ModeTableScheme(const SchemeArgs& args, const ModeTablePage& format) : BBMgr_Skip(args), m_format(format) {}

    void PrepareDevice(u32 dut) override;

    // Which of a device's good blocks, counted from 0, receives a logical block.
    u32 GoodBlockOf(u32 logical) { return IsTableBlock(logical) ? 0 : logical + m_dev_offset + 1; }

private:
    static constexpr const char* m_spec_func_offset = "device blocks offset";

    // The table is the logical block behind the image.
    bool IsTableBlock(u32 logical) { return m_dev_offset == 0 && logical == NumBlocksReadGet(); }
    void WriteTable(u32 dut);
    u32 EntryFor(u32 bad_block) const;

    ModeTablePage m_format;
    DutPages m_table_image{*this};
    u32 m_dev_offset = 0;
};

}  // namespace nandgang
