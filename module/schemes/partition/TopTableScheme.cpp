#include "schemes/partition/TopTableScheme.h"

namespace nandgang {

TopTableScheme::TopTableScheme(const SchemeArgs& args, u32 searched_blocks, const char* no_memory)
    : QmpScheme(args),
      m_page_buf(*this, 1, no_memory),
      m_bb_info(Host(), m_dev_blocks, 0, no_memory, UnderOwnName(ERR_CONFIG)),
      m_searched_blocks(searched_blocks) {}

// Unlike the other partitioned schemes, these leave byte 0 of a small 8-bit page out of the mark.
void TopTableScheme::BuildMarkProgram() {
    if (m_dev_word_size != 1 && m_dev_word_size != 2) {
        RaiseError(ERR_CONFIG, "device data width specified nither 16 nor 8!?");
    }
    UseMark(PartitionMarkProgram(*this, kMarkCodes));
    const bool job_names_byte_0 = Setting("Special BB Mark Valid") != 0 && Setting("Bad Block Marker Offset") == 0;
    if (m_dev_word_size == 1 && m_page_size == kSmallPageWords && !job_names_byte_0) m_special_bbmark[0] = SBBM_SKIP;
}

void TopTableScheme::FailForBadBlocks(u32 dut, u32 index, u16 expected) {
    const u32 bad_blocks = BadBlocksIn(dut, index);
    FailDut({dut, expected, bad_blocks}, "Too many bad (%u) blocks in partition %u on DUT%u", bad_blocks, index,
            SocketOfDut(dut));
}

void TopTableScheme::PostMappedBlocks() const {
    for (u32 socket = 1; socket <= kDutCount; ++socket) {
        const u32 dut = DutOfSocket(socket);
        for (const BB_LIST_ENTRY& bad : BadBlocks(dut)) {
            Post("SKT:%u, Blocks mapped %u --> %d", socket, bad.block,
                 static_cast<int>(m_block_map.Get(dut, bad.block)));
        }
    }
}

void TopTableScheme::BlockNumTranslate(u32 logical, PhysBlocks& phys) {
    if (logical > TopBlock()) RaiseError(ERR_DATA, "Wrong Block # Passed In");
    m_block_map.Translate(logical, phys);
}

u32 TopTableScheme::GetPreProgBlock(u32 /*index*/, PhysBlocks& phys) {
    BlockNumTranslate(TopBlock(), phys);
    return TopBlock();
}

int TopTableScheme::BB_InitialHandleBBMark() {
    m_table_index.reset();
    m_has_table = {};
    std::ranges::fill(m_bb_info, 0);
    return 1;
}

int TopTableScheme::BB_TableQueryPage(int index, int& blk, int& page) {
    if (static_cast<u32>(index) >= m_searched_blocks) return 0;
    blk = static_cast<int>(SearchedBlock(index));
    page = 0;
    return 1;
}

int TopTableScheme::BB_TableAnalyzeResult(int index, const PerDut<std::span<const u16>>& bufs) {
    if (static_cast<u32>(index) >= m_searched_blocks) return 0;
    AnnounceSearch(index);
    for (u32 dut : kDuts) {
        if (!IsActive(dut)) continue;
        const Bytes page = m_page_buf.FromBusWords(dut, bufs[dut]);
        if (!ReadTable(dut, index, page)) continue;
        m_has_table[dut] = true;
        m_table_index = index;
    }
    return 1;
}

bool TopTableScheme::BB_GetBadBlockInfo(Bytes bb_info) {
    constexpr u32 kMixedDevicesAddress = 0x4242;
    if (bb_info.size() < m_dev_blocks || !m_table_index) return false;
    for (u32 dut : kDuts) {
        if (!IsActive(dut) || m_has_table[dut]) continue;
        FailDut({dut, 1, kMixedDevicesAddress}, "Fresh and Reprogram devices are mixed %x", *m_table_index);
    }
    std::ranges::copy(m_bb_info, bb_info.begin());
    return true;
}

}  // namespace nandgang
