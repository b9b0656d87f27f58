/*
 * Runs the command line in process with string streams in place of the terminal, and checks the
 * exit status and both texts. Each test goes through RunCommand. A complaint must give status 2
 * and leave the output empty, while help must give status 0 and, where its error text is checked,
 * leave that empty.
 */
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

// The arguments come without the program's name, which goes in front as argv[0]: an empty list
// stands for the bare command, with a count of 1. The vector is a copy, so the caller's list stays
// as it was.
Outcome RunCommand(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "nandgang");
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::RunCommandLine(static_cast<int>(arguments.size()), arguments.data(), out, err);
    return {status, out.str(), err.str()};
}

TEST(CommandLine, NamesAnUnknownSubcommand) {
    for (const char* name : {"hepl", "rnu"}) {
        const Outcome outcome = RunCommand({name, "job.toml"});
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        // Only the start is compared, which leaves open what may follow the first line.
        EXPECT_THAT(outcome.err,
                    StartsWith("nandgang: unknown subcommand '" + std::string(name) + "': use run, schemes or help\n"));
    }
}

TEST(CommandLine, ComplainsOfWhatIsMissingOrTooMuch) {
    // Each complaint is looked for anywhere in the error text. One that ends in a line break also
    // fixes where its line ends; the last gives only the path and colon, leaving the wording of
    // the reason open.
    const std::pair<std::vector<const char*>, std::string> cases[] = {
        {{}, "nandgang: say what to do: run JOB.toml, schemes or help"},
        {{"--version"}, "nandgang: unknown option '--version'"},
        {{"run"}, "nandgang run: name the job file: nandgang run JOB.toml"},
        {{"run", "--bogus", "job.toml"}, "nandgang: The following argument was not expected: --bogus\n"},
        {{"schemes", "x"}, "nandgang: The following argument was not expected: x\n"},
        {{"help", "run", "x"}, "nandgang: The following argument was not expected: x\n"},
        {{"help", "rnu"}, "nandgang: unknown subcommand 'rnu': use run, schemes or help\n"},
        {{"run", "/nowhere/job.toml"}, "/nowhere/job.toml: "},
    };
    for (const auto& [arguments, complaint] : cases) {
        // The complaint names the case in a failure, since the arguments may be empty.
        SCOPED_TRACE(complaint);
        const Outcome outcome = RunCommand(arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_THAT(outcome.err, HasSubstr(complaint));
    }
}

TEST(CommandLine, HelpPointsAtTheJobFileAndTheExamples) {
    for (const char* asked : {"--help", "help"}) {
        SCOPED_TRACE(asked);
        const Outcome outcome = RunCommand({asked});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_THAT(outcome.out, AllOf(StartsWith("Programs simulated NAND devices"), HasSubstr("run"),
                                       HasSubstr("schemes"), HasSubstr("docs/job-file.md"), HasSubstr("examples/")));
        EXPECT_EQ(outcome.err, "");
    }
}

// Asked either way, each command's help is the same: its usage and its options, which the general help leaves out.
TEST(CommandLine, HelpOfACommand) {
    // The second of each pair is a text that the command's own help must contain: an option for
    // run, the usage line for schemes.
    const std::pair<const char*, const char*> cases[] = {{"run", "--debug"}, {"schemes", "nandgang schemes [OPTIONS]"}};
    for (const auto& [command, detail] : cases) {
        SCOPED_TRACE(command);
        const Outcome asked = RunCommand({"help", command});
        EXPECT_EQ(asked.status, 0);
        EXPECT_THAT(asked.out, HasSubstr(detail));
        EXPECT_EQ(asked.err, "");
        // The whole texts are compared, so the detail found in one form is in the other too.
        EXPECT_EQ(asked.out, RunCommand({command, "--help"}).out);
    }
}

}  // namespace
}  // namespace nandgang::test
