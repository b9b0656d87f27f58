// Runs every example with a device of more bad blocks than its layout holds beside the example's own first device,
// which must pass as it passes alone, with the same bytes. The device that fails must hold nothing but what the
// factory left on it: whatever the scheme cannot place is found out before anything is written.
// `--gtest_filter='Unfit*075*'` picks one example.
#include "Station.h"
#include "cli/job_file.h"
#include "exemptions.h"

namespace nandgang::test {
namespace {

// The lengths of runs of bad blocks from block 1: doubling, and one more than the job allows, up to all blocks but
// block 0. Somewhere along them an area, a zone, a reserve or an allowance overflows.
std::vector<u32> RunLengths(const sim::Job& job) {
    const u32 longest = job.DeviceGeometry().blocks - 1;
    std::set<u32> lengths{std::min(AllowedBadBlocks(job) + 1, longest), longest};
    for (u32 length = 1; length < longest; length *= 2) lengths.insert(length);
    return {lengths.begin(), lengths.end()};
}

BadBlocks RunFromBlock1(u32 length) {
    BadBlocks run;
    for (u32 block = 1; block <= length; ++block) run.insert(block);
    return run;
}

// What a fresh device with these bad blocks holds: the factory's marks, and erased pages.
Contents FreshContents(const sim::Job& job, u32 socket, const BadBlocks& bad_blocks) {
    const sim::Chips chips =
        sim::FreshChips({{socket, {bad_blocks.begin(), bad_blocks.end()}}}, sim::ChipSpecFor(job.DeviceGeometry()));
    return ContentsOf(*chips.at(DutOfSocket(socket)));
}

bool IsExempt(u32 scheme_id) {
    return std::ranges::any_of(kExemptions, [&](const Exemption& exemption) {
        return exemption.scheme_id == scheme_id && exemption.rule == Rule::SoundBesideUnfit;
    });
}

class UnfitBeside : public testing::TestWithParam<Example> {};

TEST_P(UnfitBeside, TheSoundDevicePassesAsItDoesAlone) {
    if (IsExempt(GetParam().id)) GTEST_SKIP() << "exempt: see tests/sweep/exemptions.h";
    const sim::Job job = cli::ReadJobFile(GetParam().path);
    const u32 sound = job.sockets.front().number;
    const u32 unfit = sound == 1 ? 2 : 1;
    const BadBlocks sound_blocks(job.sockets.front().bad_blocks.begin(), job.sockets.front().bad_blocks.end());

    Contents alone;
    {
        const GangResult result = Station(job).Run({{sound, sound_blocks}});
        ASSERT_TRUE(result.outcome.Passed(sound)) << "the example's socket " << sound << ": " << result.Verdict(sound);
        alone = ContentsOf(result.Chip(sound));
    }

    // Under the sanitizers, one of the shorter runs, and the first that the allowance refuses.
    std::vector<u32> lengths = RunLengths(job);
    const bool every_run = !kSlowBuild || IsExhaustive();
    if (!every_run) {
        const auto first_refused = std::ranges::upper_bound(lengths, AllowedBadBlocks(job));
        Dice dice(GetParam());
        std::vector<u32> picked = dice.Pick(std::vector<u32>(lengths.begin(), first_refused), 1);
        picked.insert(picked.end(), first_refused, lengths.end());
        lengths = picked;
    }

    // The first two runs that fail the device say what the rule needs to know.
    const u32 unfit_runs_checked = every_run ? 2 : 1;
    u32 unfit_runs = 0;
    for (u32 length : lengths) {
        const Gang gang{{sound, sound_blocks}, {unfit, RunFromBlock1(length)}};
        const GangResult result = Station(job).Run(gang);
        if (result.outcome.Passed(unfit)) continue;
        ASSERT_FALSE(result.outcome.error) << "the job ends: " << result.Verdict(sound) << "\n" << Describe(gang);
        ASSERT_TRUE(result.outcome.Passed(sound)) << result.Verdict(sound) << "\n" << Describe(gang);
        const std::optional<sim::PageAddress> written =
            FirstDifference(ContentsOf(result.Chip(unfit)), FreshContents(job, unfit, gang.at(unfit)));
        ASSERT_FALSE(written) << "the unfit device holds more than its factory marks in block " << written->block
                              << ", page " << written->page << "\n"
                              << Describe(gang);
        const std::optional<sim::PageAddress> at = FirstDifference(ContentsOf(result.Chip(sound)), alone);
        ASSERT_FALSE(at) << "the sound device holds other bytes than alone in block " << at->block << ", page "
                         << at->page << "\n"
                         << Describe(gang);
        if (++unfit_runs == unfit_runs_checked) break;
    }
    if (every_run) {
        EXPECT_NE(unfit_runs, 0U) << "no run of bad blocks fails a device: exempt the scheme, with the reason";
    }
}

INSTANTIATE_TEST_SUITE_P(Unfit, UnfitBeside, testing::ValuesIn(SchemeExamples()), NameOfExample);

}  // namespace
}  // namespace nandgang::test
