// The rules of the sweep that a scheme breaks on purpose.
#pragma once

#include "platform/types.h"
#include "support/scheme_ids.h"

namespace nandgang::test {

enum class Rule {
    VerifyPasses,
    BadBlocksStayEmpty,  // but for marks and fills
    PagesAreWrittenOnce,
    SameAlone,
    SameCycleByCycle,
    SameInSmallRanges,
    SameOnLaterSets,
};

struct Exemption {
    u32 scheme_id;
    Rule rule;
    const char* reason;
};

// A row for each, in the order of the ids.
// clang-format off
inline constexpr Exemption kExemptions[] = {
    {scheme::BBMgr_None, Rule::BadBlocksStayEmpty, "None writes the image as it is"},
    {scheme::BBMgr_Npartition_Skip, Rule::SameAlone, "a block that is pushed out of its partition in one socket is dropped in all"},
    {scheme::BBMgr_ReadBack, Rule::SameAlone, "a block that is bad in one socket is left out in all"},
};
// clang-format on

}  // namespace nandgang::test
