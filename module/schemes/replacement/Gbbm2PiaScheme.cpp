/*
 * Puts a partition sector into the information slot of a control block, from where it reaches the
 * composed pages; apart from a trace message, serving generated pages is left to the base class.
 */
#include "schemes/replacement/Gbbm2PiaScheme.h"

namespace nandgang {
namespace {

constexpr u32 kTracedBlock = 511;

}  // namespace

void Gbbm2PiaScheme::Initialize() {
    InitializePartInfo();
    Gbbm2Scheme::Initialize();
}

ServedPage Gbbm2PiaScheme::GeneratedPageGet(u32 index, u32 page, ImagePageInfo& info) {
    if (m_usUBABlkAmount + index == kTracedBlock) dbgprintf("block_num = 511, blk_num = %u\n", index);
    return Gbbm2Scheme::GeneratedPageGet(index, page, info);
}

void Gbbm2PiaScheme::WritePartitions(u32 dut, u32 index) {
    m_pages.Sectors(dut, index).info = m_partitions.SectorInBlocks(m_writer);
}

}  // namespace nandgang
