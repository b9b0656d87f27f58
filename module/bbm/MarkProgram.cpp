#include "bbm/MarkProgram.h"

namespace nandgang {

MarkProgram::MarkProgram(const BadBlockMgr& scheme, u32 length)
    : m_scheme(&scheme), m_codes(scheme.Host(), std::max(length, 1U), SBBM_SKIP) {
    m_codes[m_codes.size() - 1] = SBBM_END;
}

MarkProgram& MarkProgram::Test(u32 position, u16 code) {
    const u32 reads = m_codes.size() - 1;
    if (position >= reads)
        m_scheme->RaiseError(ERR_CONFIG, "Bad block mark offset %u must be below %u", position, reads);
    m_codes[position] = code;
    return *this;
}

SBBM_CODE_E BusWordTest(const BadBlockMgr& scheme) {
    if (scheme.m_dev_word_size == 1) return SBBM_AND_LOW;
    if (scheme.m_dev_word_size == 2) return SBBM_AND_WORD;
    scheme.RaiseError(ERR_CONFIG, "device data width specified niether 16 nor 8!?");
}

SBBM_CODE_E MaskedTest(const BadBlockMgr& scheme, u32 masks) {
    if (scheme.m_dev_word_size == 2 && masks == 1) return SBBM_AND_LOW;
    if (scheme.m_dev_word_size == 2 && masks == 2) return SBBM_AND_HIGH;
    return BusWordTest(scheme);
}

HostArray<u16> TwoWordMarkProgram(const BadBlockMgr& scheme, u32 second_word) {
    const SBBM_CODE_E test = BusWordTest(scheme);
    return MarkProgram(scheme, second_word + 2).Test(0, test).Test(second_word, test).Take();
}

HostArray<u16> SmallPageMarkProgram(const BadBlockMgr& scheme) {
    return TwoWordMarkProgram(scheme, kSmallPageMarkWord);
}

HostArray<u16> PartitionMarkProgram(const BadBlockMgr& scheme, u32 length) {
    const bool special = scheme.Setting("Special BB Mark Valid") != 0;
    const u32 offset = scheme.Setting("Bad Block Marker Offset");
    const u32 masks = scheme.Setting("Bad Block Mark Masks");
    const SBBM_CODE_E test = special ? MaskedTest(scheme, masks) : BusWordTest(scheme);

    MarkProgram program(scheme, length);
    program.Test(0, test);
    if (scheme.m_mainarea_sz_bytes == kSectorBytes) program.Test(kSmallPageMarkWord, test);
    if (special) program.Test(offset, test);
    return program.Take();
}

void RequireMarkInSpareArea(const BadBlockMgr& scheme, SPECIAL_BBMARK_PROG program) {
    for (u32 position = scheme.m_spare_size; position + 1 < program.size(); ++position) {
        if (program[position] == SBBM_SKIP) continue;
        scheme.RaiseError(ERR_CONFIG, "Bad block mark offset %u lies beyond the spare area", position);
    }
}

}  // namespace nandgang
