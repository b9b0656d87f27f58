#include "schemes/xsr/Gbbm22Scheme.h"

namespace nandgang {

// The two ranges differ when the UBA does not start at block 0.
void Gbbm22Scheme::SelectBlocks() {
    Select({m_usRBAStartNo, GeneratedBlocks().count}, Selection::Both);
    SelectGeneratedBlocks();
}

void Gbbm22Scheme::PrepareDevice(u32 dut) {
    Gbbm2PiaScheme::PrepareDevice(dut);
    dbgprintf(" m_first_UPCB_blk[%u] = %u m_first_LPCB_blk[%u] = %u\n", dut, BlockOf(dut, kFirstUpcb), dut,
              BlockOf(dut, kFirstLpcb));
}

void Gbbm22Scheme::PCBBufferGenerate(u32 dut) {
    WriteUpcb(dut, kFirstUpcb, BlockOf(dut, kSecondUpcb));
    WriteLpcb(dut, kFirstLpcb, BlockOf(dut, kFirstLpcb));
    WritePartitions(dut, kFirstLpcb);
}

}  // namespace nandgang
