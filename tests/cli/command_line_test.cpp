#include <gmock/gmock.h>

#include <sstream>

#include "cli/command_line.h"

namespace nandgang::test {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::StartsWith;

struct Outcome {
    int status;
    std::string out, err;
};

Outcome RunCommand(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "nandgang");
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::RunCommandLine(static_cast<int>(arguments.size()), arguments.data(), out, err);
    return {status, out.str(), err.str()};
}

TEST(CommandLine, NamesAnUnknownSubcommand) {
    for (const char* name : {"help", "rnu"}) {
        const Outcome outcome = RunCommand({name, "job.toml"});
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_THAT(outcome.err,
                    StartsWith("nandgang: unknown subcommand '" + std::string(name) + "': use run or schemes\n"));
    }
}

TEST(CommandLine, ComplainsOfWhatIsMissingOrTooMuch) {
    const std::pair<std::vector<const char*>, std::string> cases[] = {
        {{}, "nandgang: say what to do: run JOB.toml, or schemes"},
        {{"--version"}, "nandgang: unknown option '--version'"},
        {{"run"}, "nandgang run: name the job file: nandgang run JOB.toml"},
        {{"run", "--bogus", "job.toml"}, "not expected: --bogus"},
        {{"schemes", "x"}, "not expected: x"},
        {{"run", "/nowhere/job.toml"}, "/nowhere/job.toml: "},
    };
    for (const auto& [arguments, complaint] : cases) {
        SCOPED_TRACE(complaint);
        const Outcome outcome = RunCommand(arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_THAT(outcome.err, HasSubstr(complaint));
    }
}

TEST(CommandLine, HelpPointsAtTheJobFileAndTheExamples) {
    const Outcome outcome = RunCommand({"--help"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_THAT(outcome.out,
                AllOf(HasSubstr("run"), HasSubstr("schemes"), HasSubstr("docs/job-file.md"), HasSubstr("examples/")));
    EXPECT_EQ(outcome.err, "");
}

}  // namespace
}  // namespace nandgang::test
