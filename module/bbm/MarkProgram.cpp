#include "bbm/MarkProgram.h"

namespace nandgang {

MarkProgram& MarkProgram::Test(u32 position, u16 code) {
    if (m_test_count == kMostTests) m_scheme->RaiseError(ERR_INTERNAL, "assert failed: mark tests < %u", kMostTests);
    m_tests[m_test_count++] = {position, code};
    return *this;
}

HostArray<u16> MarkProgram::Take() {
    const std::span<const ReadTest> tests(m_tests.data(), m_test_count);
    const u32 shortest = tests.empty() ? 1 : std::ranges::max(tests, {}, &ReadTest::position).position + 2;
    HostArray<u16> codes(m_scheme->Host(), m_length.value_or(shortest), SBBM_SKIP);
    const u32 reads = codes.size() - 1;
    codes[reads] = SBBM_END;
    for (const ReadTest& test : tests) {
        if (test.position >= reads)
            m_scheme->RaiseError(ERR_CONFIG, "Bad block mark offset %u must be below %u", test.position, reads);
        codes[test.position] = test.code;
    }
    return codes;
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
    return MarkProgram(scheme).Test(0, test).Test(second_word, test).Take();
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
