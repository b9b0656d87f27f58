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
    SameWhenProgrammedAgain,  // a device that passed, as it left, through the job once more
    VerifyPassesAfterRead,    // a device that passed, read and then verified against what was read
    SoundBesideUnfit,         // some device has more bad blocks than the layout holds, and fails alone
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
    {scheme::BBMgr_None, Rule::SoundBesideUnfit, "None writes the image as it is, whatever the bad blocks"},
    {scheme::BBMgr_SamMS, Rule::VerifyPassesAfterRead, "the image moves down by a page, which a read does not undo"},
    {scheme::BBMgr_Npartition_Skip, Rule::SameAlone, "a block that is pushed out of its partition in one socket is dropped in all"},
    {scheme::BBMgr_Oki_Data, Rule::VerifyPassesAfterRead, "a read closes up the blocks that hold nothing, the unselected ones among them"},
    {scheme::BBMgr_ReadBack, Rule::SameAlone, "a block that is bad in one socket is left out in all"},
};
// clang-format on

}  // namespace nandgang::test
