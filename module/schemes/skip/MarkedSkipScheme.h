// Skipping for targets that have a bad-block mark of their own. A block is bad when every tested read is marked.
#pragma once

#include "bbm/BBMgr_Skip.h"
#include "bbm/MarkProgram.h"

namespace nandgang {

class MarkedSkipScheme : public SkipScheme {
public:
    using SkipScheme::SkipScheme;

protected:
    // Reads 4 and 5; the latter is tested whole.
    void UseTwoWordMark(SBBM_CODE_E first_test) {
        m_special_bbmark = MarkProgram(*this).Test(4, first_test).Test(5, BusWordTest(*this)).Take();
    }

    // Reads 0, 5 and `offset` in a program of `length` codes. The end code's place is taken as "no third test".
    void UseThreeWordMark(u32 length, u32 offset, SBBM_CODE_E test) {
        MarkProgram program(*this, length);
        program.Test(0, test).Test(5, test);
        if (offset != length - 1) program.Test(offset, test);
        m_special_bbmark = program.Take();
        RequireMarkInSpareArea(*this, m_special_bbmark);
    }
};

}  // namespace nandgang
