// Where the ex-header lies: 128 bytes at a main-area address of one or two image blocks, which may run on into the
// next page. It names the blocks of the second boot stage.
#pragma once

#include "schemes/partition/mtk/MtkImage.h"
#include "schemes/partition/mtk/MtkPage.h"

namespace nandgang {

class MtkExHeader {
public:
    // Reads the settings and the image's header. Error 553 when that does not lie inside a block.
    MtkExHeader(const BadBlockMgr& scheme, const MtkImage& image, BlockRange second_stage);

    bool LiesIn(u32 blk, u32 page) const;

    // Fills in the DUT's numbers in the piece of the header that lies in this page.
    void Write(MtkPage& page, u32 page_number) const;

    void FoldIntoBootHeader(MtkPage& page) const;

private:
    struct Piece {
        u32 page_offset;
        u32 header_offset;
        u32 length;  // 0 when the page has nothing of the header
    };

    Piece PieceIn(u32 page) const;
    void GetExtBlkData(const MtkImage& image);

    const BadBlockMgr* m_scheme;
    std::array<u32, 2> m_exhdr_blocks{};
    u32 m_exhdr_addr = 0;
    BlockRange m_named_blocks;
    MtkPage::ExHeader m_exhdr_buf{};  // as the first of the two blocks has it
};

}  // namespace nandgang
