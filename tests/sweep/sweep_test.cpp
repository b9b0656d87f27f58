// Runs every example on many sets of bad blocks. A device may be failed, and the job may end in an error report;
// but a device that passes is held to every Rule. `--gtest_filter='Sweep*026*'` picks one example.
#include "Station.h"
#include "cli/job_file.h"
#include "exemptions.h"

namespace nandgang::test {
namespace {

constexpr u32 kSmallRangeBlocks = 1;
// The gangs that a full run takes through the life cycle, the example's own first. A read takes long, so only the
// first of them are read, each in the socket that the job's read takes; a slow build reads none.
constexpr u32 kLifeCycleGangs = 3;
constexpr u32 kReadGangs = 2;

sim::Job CycleByCycle(sim::Job job) {
    job.engine = !job.engine;
    return job;
}

// Nothing if the socket passed and holds what is expected.
std::optional<std::string> Deviation(const GangResult& result, u32 socket, const Contents& expected) {
    if (!result.outcome.Passed(socket)) return "the verdict is " + result.Verdict(socket);
    const std::optional<sim::PageAddress> at = FirstDifference(ContentsOf(result.Chip(socket)), expected);
    return at ? std::optional("other bytes are in " + PlaceText(*at)) : std::nullopt;
}

class EachExample : public testing::TestWithParam<Example> {
protected:
    using PassedDevices = std::map<u32, Contents>;

    Gang OwnGang() const {
        Gang gang;
        for (const sim::JobSocket& socket : m_job.sockets) {
            gang[socket.number] = {socket.bad_blocks.begin(), socket.bad_blocks.end()};
        }
        return gang;
    }

    // The station must be gone before the checks set up theirs.
    void Check(const Gang& gang) {
        const GangResult result = Station(m_job).Run(gang);
        Check(gang, result);
    }

    void Check(const Gang& gang, const GangResult& result) {
        for (const auto& [socket, bad_blocks] : gang) {
            const std::optional<sim::FailureReport>& failure = result.outcome.sockets.at(socket);
            if (failure && failure->op == AlgorithmTypes::VERIFY) {
                Report(Rule::VerifyPasses, gang, socket, "a sound chip gets " + result.Verdict(socket));
            }
            if (result.outcome.Passed(socket)) CheckWrites(gang, socket, result.Chip(socket));
        }
        const PassedDevices passed = Passed(gang, result);
        if (passed.empty()) return;
        CheckOtherPathAndRanges(gang, passed);
        CheckAloneAndLater(gang, passed);
        if (m_life_cycle_gangs > 0) CheckLifeCycle(gang, result, passed);
    }

    // What a production line does with a device that passed: reads it to make copies, and programs it again.
    // The read comes first, because it leaves the device as it was.
    void CheckLifeCycle(const Gang& gang, const GangResult& result, const PassedDevices& passed) {
        --m_life_cycle_gangs;
        Gang again;
        sim::Chips chips;
        for (const auto& [socket, contents] : passed) {
            again.emplace(socket, gang.at(socket));
            chips.at(DutOfSocket(socket)) = result.chips.at(DutOfSocket(socket));
        }
        if (m_read_gangs > 0) {
            --m_read_gangs;
            const u32 socket = ReadSocket(passed);
            CheckReadAndVerify(gang, socket, chips.at(DutOfSocket(socket)), passed.at(socket));
        }
        const GangResult programmed = Station(m_job).Run(again, chips, m_job.operations);
        for (const auto& [socket, contents] : passed) {
            if (const auto deviation = Deviation(programmed, socket, contents)) {
                Report(Rule::SameWhenProgrammedAgain, gang, socket,
                       "it passes, but programmed once more as it left " + *deviation);
            }
        }
    }

    // The one that a read of them all would take.
    u32 ReadSocket(const PassedDevices& passed) const {
        for (const sim::JobSocket& socket : m_job.sockets) {
            if (passed.contains(socket.number)) return socket.number;
        }
        return passed.begin()->first;
    }

    // A read takes the first socket that is occupied, so the device goes alone. A whole device takes long to
    // read, so the read ends where nothing more is verified or has data, and goes on to the device's end only to
    // confirm a finding.
    void CheckReadAndVerify(const Gang& gang, u32 socket, const std::shared_ptr<sim::NandChip>& chip,
                            const Contents& contents) {
        const auto read_and_verify = [&](bool whole_device) {
            sim::Chips alone;
            alone.at(DutOfSocket(socket)) = chip;
            Station station(m_job);
            station.SetReadLimit(
                whole_device ? std::nullopt
                             : std::optional(std::min(station.SelectionEnd(), DataEnd(gang.at(socket), *chip))));
            const std::vector operations{sim::Operation::Read, sim::Operation::Verify};
            return Deviation(station.Run({{socket, gang.at(socket)}}, alone, operations), socket, contents);
        };
        if (!read_and_verify(false)) return;
        if (const auto deviation = read_and_verify(true)) {
            Report(Rule::VerifyPassesAfterRead, gang, socket,
                   "it passes, but read and verified against what was read " + *deviation);
        }
    }

    // Most schemes put image block n at block n or above, so that the image blocks past the last block with data
    // read as blank, as the read file starts out.
    static u32 DataEnd(const BadBlocks& bad_blocks, const sim::NandChip& chip) {
        u32 end = 0;
        for (const sim::PageAddress& at : chip.WrittenPages()) {
            if (!bad_blocks.contains(at.block)) end = std::max(end, at.block + 1);
        }
        return end;
    }

    static PassedDevices Passed(const Gang& gang, const GangResult& result) {
        PassedDevices passed;
        for (const auto& [socket, bad_blocks] : gang) {
            if (result.outcome.Passed(socket)) passed[socket] = ContentsOf(result.Chip(socket));
        }
        return passed;
    }

    // One device can end the job for all, which must not keep the others from being checked.
    void CheckThoseThatRun(Gang gang) {
        const GangResult result = Station(m_job).Run(gang);
        if (!result.outcome.error) return Check(gang, result);
        std::erase_if(gang, [this](const auto& device) { return Station(m_job).Run({device}).outcome.error; });
        if (!gang.empty()) Check(gang);
    }

    const sim::Job m_job = cli::ReadJobFile(GetParam().path);

private:
    void Report(Rule rule, const Gang& gang, u32 socket, const std::string& finding) {
        const bool exempt = IsExempt(GetParam().id, rule);
        // A fault tends to show on many sets, and the first few say it all.
        constexpr u32 kReportsPerRule = 3;
        if (exempt || ++m_reports[rule] > kReportsPerRule) return;
        ADD_FAILURE() << "socket " << socket << ": " << finding << "\n" << Describe(gang);
    }

    void CheckWrites(const Gang& gang, u32 socket, const sim::NandChip& chip) {
        const BadBlocks& bad_blocks = gang.at(socket);
        for (const sim::PageAddress& at : chip.WrittenPages()) {
            if (!bad_blocks.contains(at.block) || sim::IsMarkOrFill(chip.Page(at.block, at.page))) continue;
            Report(Rule::BadBlocksStayEmpty, gang, socket, "it passes with data in bad " + PlaceText(at));
            break;
        }
        for (const sim::PageAddress& at : chip.Overwrites()) {
            if (bad_blocks.contains(at.block)) continue;
            Report(Rule::PagesAreWrittenOnce, gang, socket, "it passes with two programs of " + PlaceText(at));
            break;
        }
    }

    // Both changes are made at once, and are only told apart when something differs.
    void CheckOtherPathAndRanges(const Gang& gang, const PassedDevices& passed) {
        const GangResult both = Station(CycleByCycle(m_job), kSmallRangeBlocks).Run(gang);
        for (const auto& [socket, contents] : passed) {
            const std::optional<std::string> deviation = Deviation(both, socket, contents);
            if (!deviation) continue;
            if (const auto by_path = Deviation(Station(CycleByCycle(m_job)).Run(gang), socket, contents)) {
                Report(Rule::SameCycleByCycle, gang, socket, "it passes, but with the other FPGA " + *by_path);
            } else {
                Report(Rule::SameInSmallRanges, gang, socket, "it passes, but in ranges of one block " + *deviation);
            }
        }
    }

    // Likewise: the gang goes through a load, and then each of its devices alone.
    void CheckAloneAndLater(const Gang& gang, const PassedDevices& passed) {
        std::map<u32, std::string> deviations;
        {
            Station station(m_job);
            station.Run(gang);
            for (const auto& [socket, contents] : passed) {
                const GangResult later = station.Run({{socket, gang.at(socket)}});
                if (const auto deviation = Deviation(later, socket, contents)) deviations[socket] = *deviation;
            }
        }
        for (const auto& [socket, deviation] : deviations) {
            const GangResult alone = Station(m_job).Run({{socket, gang.at(socket)}});
            if (const auto by_gang = Deviation(alone, socket, passed.at(socket))) {
                Report(Rule::SameAlone, gang, socket, "it passes in the gang, but alone " + *by_gang);
            } else {
                Report(Rule::SameOnLaterSets, gang, socket,
                       "it passes, but when it follows this gang on the same load " + deviation);
            }
        }
    }

    std::map<Rule, u32> m_reports;
    u32 m_life_cycle_gangs = !kSlowBuild || IsExhaustive() ? kLifeCycleGangs : 1;
    u32 m_read_gangs = !kSlowBuild || IsExhaustive() ? kReadGangs : 0;
};

TEST_P(EachExample, KeepsTheRules) {
    const Gang own_gang = OwnGang();
    const GangResult own = Station(m_job).Run(own_gang);
    std::set<u32> written_blocks;
    for (const auto& [socket, bad_blocks] : own_gang) {
        ASSERT_TRUE(own.outcome.Passed(socket)) << "the example's socket " << socket << ": " << own.Verdict(socket);
        for (const sim::PageAddress& at : own.Chip(socket).WrittenPages()) {
            if (!bad_blocks.contains(at.block)) written_blocks.insert(at.block);
        }
    }
    const bool everything = !kSlowBuild || IsExhaustive();
    if (everything) {
        Check(own_gang, own);
    } else {
        CheckLifeCycle(own_gang, own, Passed(own_gang, own));
    }

    Dice dice(GetParam());
    std::vector<BadBlocks> sets = BadBlockSets(m_job, written_blocks, dice);
    sets = dice.Pick(sets, everything ? sets.size() : kDutCount);
    while (!sets.empty()) {
        Gang gang;
        for (; gang.size() < kDutCount && !sets.empty(); sets.pop_back()) {
            gang.emplace(SocketOfDut(static_cast<u32>(gang.size())), sets.back());
        }
        CheckThoseThatRun(gang);
    }
}

// docs/schemes says that every other scheme fails a device with a bad block 0.
TEST_P(EachExample, FailsADeviceWithABadBlockZero) {
    constexpr std::array kPassing{0U, 18U, 140U};
    const Gang gang{{4, {0}}};
    const GangResult result = Station(m_job).Run(gang);
    EXPECT_EQ(result.outcome.Passed(4), std::ranges::find(kPassing, GetParam().id) != kPassing.end())
        << result.Verdict(4);
}

INSTANTIATE_TEST_SUITE_P(Sweep, EachExample, testing::ValuesIn(SchemeExamples()), NameOfExample);

}  // namespace
}  // namespace nandgang::test
