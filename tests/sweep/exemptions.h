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
    SameWhenCopiedFromARead,  // a device programmed from a read of one that passed, as if from the image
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
    {scheme::BBMgr_None, Rule::BadBlocksStayEmpty, "None writes the image as it is, into bad blocks too, and the chip records it"},
    {scheme::BBMgr_None, Rule::SoundBesideUnfit, "None writes the image as it is, whatever the bad blocks"},
    {scheme::BBMgr_SamMS, Rule::SameWhenCopiedFromARead, "the image moves down by a page, which a read does not undo"},
    {scheme::BBMgr_SamMS, Rule::VerifyPassesAfterRead, "the image moves down by a page, which a read does not undo"},
    {scheme::BBMgr_Npartition_Skip, Rule::SameAlone, "a block that is pushed out of its partition in one socket is dropped in all"},
    {scheme::BBMgr_Npartition_Skip, Rule::SameWhenCopiedFromARead, "a read leaves the blocks that the master dropped blank"},
    {scheme::BBMgr_Voicemate2, Rule::SameWhenCopiedFromARead, "the example's region table is noise, which points outside the region where a read cannot follow"},
    {scheme::BBMgr_Voicemate2_1_27, Rule::SameWhenCopiedFromARead, "the example's region tables are noise, which points outside the regions where a read cannot follow"},
    {scheme::BBMgr_Spare_Pool, Rule::SameWhenCopiedFromARead, "a read brings back the flags of the blocks that the master replaced"},
    {scheme::BBMgr_Symbian, Rule::SameWhenCopiedFromARead, "the bad-block table's block is not read"},
    {scheme::BBMgr_Skip_DPS, Rule::SameWhenCopiedFromARead, "the four top blocks are not read"},
    {scheme::BBMgr_NXP_TV520, Rule::SameWhenCopiedFromARead, "a read brings back the file headers with the master's addresses"},
    {scheme::BBMgr_Oki_Data, Rule::VerifyPassesAfterRead, "a read closes up the blocks that hold nothing, the unselected ones among them"},
    {scheme::BBMgr_Oki_Data, Rule::SameWhenCopiedFromARead, "a read closes up the blocks that hold nothing"},
    {scheme::BBMgr_ReadBack, Rule::SameAlone, "a block that is bad in one socket is left out in all"},
    {scheme::BBMgr_ReadBack, Rule::SameWhenCopiedFromARead, "a read leaves out the blocks that are bad on the master"},
    {scheme::BBMgr_ReadBack, Rule::SoundBesideUnfit, "it fails no device for its bad blocks, and writes into those beyond the allowance, which it does not know"},
    {scheme::BBMgr_ICERA, Rule::SameWhenCopiedFromARead, "a read brings back the marks of a bad header block, which stays in place"},
    {scheme::BBMgr_MixedStyleMPF, Rule::SameWhenCopiedFromARead, "a read brings back the marks of the bad blocks of a partition in place"},
    {scheme::BBMgr_MTK_FDM45, Rule::SameWhenCopiedFromARead, "with a file system, the logical-block table's block is not programmed"},
    {scheme::BBMgr_ORNAND_TrueFFS_MPF, Rule::SameWhenCopiedFromARead, "a read brings back the master's bad blocks in the table pages"},
    {scheme::BBMgr_MTK_WCT_V306, Rule::SameWhenCopiedFromARead, "the file-system count lies in a block that is not programmed"},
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
