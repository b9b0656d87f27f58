// Partitions of which the last keeps the device's bad-block table in its highest good block. The table is programmed
// before the image, and a device that has one can be asked for its bad blocks through it.
#pragma once

#include "bbm/pages.h"
#include "schemes/partition/QmpScheme.h"

namespace nandgang {

class TopTableScheme : public QmpScheme {
public:
    // The table is looked for in page 0 of the last `searched_blocks` blocks.
    TopTableScheme(const SchemeArgs& args, u32 searched_blocks, const char* no_memory = kNoHostMemory);

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override;

    u32 GetNumBlocksPreProg() override { return 1; }
    u32 GetPreProgBlock(u32 index, PhysBlocks& phys) override;

    int BB_QueryStyle() override { return BBMARK_TABLE; }
    int BB_InitialHandleBBMark() override;
    int BB_TableGetNumPages() override { return static_cast<int>(m_searched_blocks); }
    int BB_TableQueryPage(int index, int& blk, int& page) override;
    int BB_TableAnalyzeResult(int index, const PerDut<std::span<const u16>>& bufs) override;
    bool BB_GetBadBlockInfo(Bytes bb_info) override;

protected:
    // What tells this failure from others in the host's report.
    static constexpr u16 kNoTableBlocksValue = 0x4444;

    u32 TopBlock() const { return m_dev_blocks - 1; }
    u32 SearchedBlock(u32 index) const { return m_dev_blocks - m_searched_blocks + index; }

    void BuildMarkProgram();
    void FailForBadBlocks(u32 dut, u32 index, u16 expected);
    void PostMappedBlocks() const;

    // Called before the DUTs' pages of a searched block are looked at.
    virtual void AnnounceSearch(u32 index) const = 0;

    // Whether the page, low byte of each bus word first, is a table; if so its bad blocks go into m_bb_info.
    virtual bool ReadTable(u32 dut, u32 index, Bytes page) = 0;

    DutPages m_page_buf;
    HostArray<u8> m_bb_info;
    u32 m_debug = 0;

private:
    const u32 m_searched_blocks;
    std::optional<u32> m_table_index;  // of the last table page found
    PerDut<bool> m_has_table{};
};

}  // namespace nandgang
