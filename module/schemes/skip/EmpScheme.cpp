#include "schemes/skip/EmpScheme.h"

#include "bbm/MarkProgram.h"

namespace nandgang {

void EmpScheme::Initialize() {
    BadBlockMgr::Initialize();
    if (m_dev_word_size != 1 && m_dev_word_size != 2) {
        RaiseError(ERR_CONFIG, "device\tdata width specified niether 16\tnor\t8!?");
    }
    m_special_bbmark = MarkProgram(*this).Test(0, SBBM_OR_LOW).Test(1, SBBM_OR_LOW).Test(5, SBBM_OR_LOW).Take();
}

void EmpScheme::PrepareDevice(u32 dut) {
    if (BadBlocks(dut).Contains(0)) FailDut({dut, 0}, "\tMBBS block of DUT%u\tis bad\n", dut + 1);
    if (BadBlocks(dut).Contains(1)) FailDut({dut, 0}, "\tIFBS block of DUT%u\tis bad\n", dut + 1);
    if (!IsInPlay(dut)) m_bad_list[dut].CutTo(0);  // A failed device must not end the others' translation.
}

}  // namespace nandgang
