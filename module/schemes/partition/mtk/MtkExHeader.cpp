#include "schemes/partition/mtk/MtkExHeader.h"

namespace nandgang {

MtkExHeader::MtkExHeader(const BadBlockMgr& scheme, const MtkImage& image, BlockRange second_stage)
    : m_scheme(&scheme) {
    const u32 halves = scheme.SFValueGetPrivate("Ex-Header Block");
    m_exhdr_blocks = {halves & 0xFFFF, halves >> 16};
    m_exhdr_addr = scheme.SFValueGetPrivate("Ex-Header Addr");
    if (u64{m_exhdr_addr} + MtkPage::kExHeaderBytes > u64{scheme.m_pages_per_block} * scheme.m_mainarea_sz_bytes) {
        scheme.RaiseError(ERR_CONFIG, "Ex-Header Addr exceeds block size.");
    }
    m_named_blocks = BlockRange::Between(m_exhdr_blocks[0] != 0 ? second_stage.first : 0, second_stage.End());
    GetExtBlkData(image);
}

// Whole pages are read, because the address need not be that of a bus word.
void MtkExHeader::GetExtBlkData(const MtkImage& image) {
    HostArray<u8> bytes(m_scheme->Host(), m_scheme->m_mainarea_sz_bytes);
    for (u32 page = 0; page < m_scheme->m_pages_per_block; ++page) {
        const Piece piece = PieceIn(page);
        if (piece.length == 0) continue;
        image.Copy(m_scheme->ImageOffset(m_exhdr_blocks[0], page), bytes);
        image.Reorder(bytes);
        std::copy_n(&bytes[piece.page_offset], piece.length, &m_exhdr_buf[piece.header_offset]);
    }
}

MtkExHeader::Piece MtkExHeader::PieceIn(u32 page) const {
    const u32 page_start = page * m_scheme->m_mainarea_sz_bytes;
    const u32 first = std::max(m_exhdr_addr, page_start);
    const u32 end = std::min(m_exhdr_addr + MtkPage::kExHeaderBytes, page_start + m_scheme->m_mainarea_sz_bytes);
    return {first - page_start, first - m_exhdr_addr, end > first ? end - first : 0};
}

bool MtkExHeader::LiesIn(u32 blk, u32 page) const {
    return (blk == m_exhdr_blocks[0] || blk == m_exhdr_blocks[1]) && PieceIn(page).length != 0;
}

void MtkExHeader::Write(MtkPage& page, u32 page_number) const {
    const Piece piece = PieceIn(page_number);
    const Bytes in_page = page.Writer().Span(piece.page_offset, piece.length);
    MtkPage::ExHeader header{};
    std::ranges::copy(in_page, &header[piece.header_offset]);
    page.FillExHeader(header, m_named_blocks);
    std::copy_n(&header[piece.header_offset], piece.length, in_page.begin());
}

void MtkExHeader::FoldIntoBootHeader(MtkPage& page) const {
    MtkPage::ExHeader header = m_exhdr_buf;
    page.FillExHeader(header, m_named_blocks);
    page.FoldIntoBootHeader(header);
}

}  // namespace nandgang
