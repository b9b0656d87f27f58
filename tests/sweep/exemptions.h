// The rules of the sweep that a scheme breaks on purpose.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "sim/Job.h"
#include "sim/NandChip.h"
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
};

struct Exemption {
    u32 scheme_id;
    Rule rule;
    const char* reason;
};

// A row for each, in the order of the ids.
// clang-format off
inline constexpr Exemption kExemptions[] = {
    {scheme::BBMgr_None, Rule::BadBlocksStayEmpty, "None writes the image as it is, into bad blocks too, and the chip records it"},
    {scheme::BBMgr_SamMS, Rule::VerifyPassesAfterRead, "the image moves down by a page, which a read does not undo"},
    {scheme::BBMgr_Npartition_Skip, Rule::SameAlone, "a block that is pushed out of its partition in one socket is dropped in all"},
    {scheme::BBMgr_Oki_Data, Rule::VerifyPassesAfterRead, "a read closes up the blocks that hold nothing, the unselected ones among them"},
    {scheme::BBMgr_ReadBack, Rule::SameAlone, "a block that is bad in one socket is left out in all"},
};
// clang-format on

inline bool IsExempt(u32 scheme_id, Rule rule) {
    return std::ranges::any_of(kExemptions, [&](const Exemption& exemption) {
        return exemption.scheme_id == scheme_id && exemption.rule == rule;
    });
}

inline std::optional<u32> SchemeOf(const sim::Job& job) {
    const auto setting = job.settings.find(sim::kSchemeSetting);
    const u32* id = setting != job.settings.end() ? std::get_if<u32>(&setting->second) : nullptr;
    return id != nullptr ? std::optional(*id) : std::nullopt;
}

// What the chip records of the job's misuse, but for the data in factory-bad blocks of a scheme that may put it there.
inline std::vector<std::string> UnexcusedMisuse(const sim::Job& job, const sim::NandChip& chip) {
    std::vector<std::string> misuse = chip.Misuse();
    if (const auto scheme_id = SchemeOf(job); scheme_id && IsExempt(*scheme_id, Rule::BadBlocksStayEmpty)) {
        std::erase_if(misuse, [](const std::string& line) { return line.starts_with(sim::kDataInFactoryBadBlock); });
    }
    return misuse;
}

}  // namespace nandgang::test
