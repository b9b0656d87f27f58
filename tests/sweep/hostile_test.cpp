// Runs every example with spoilt input. Any verdict or error report will do, but no crash, hang, leak, huge
// allocation or misuse of a chip. By default a seeded share of the cases runs; scripts/hostile runs them all.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>

#include "cli/job_file.h"
#include "cli/job_text.h"
#include "cli/job_toml.h"
#include "exemptions.h"
#include "frame/LM_Phapi.h"
#include "hostile_cases.h"
#include "sampling.h"
#include "support/non_ascii.h"

namespace nandgang::test {
namespace {

constexpr u32 kShare = kSlowBuild ? 2 : 8;
constexpr u32 kHangSeconds = kSlowBuild ? 180 : 60;
constexpr std::size_t kGeneratedTexts = 5000;
constexpr std::size_t kAllGeneratedTexts = 200000;
constexpr std::size_t kTwins = 4000;
constexpr std::size_t kAllTwins = 400000;
constexpr u32 kHugeAllocationBytes = 32 << 20;

// A spoilt setting can select the whole device, so the host stops an operation that goes on for that long.
constexpr u32 kBlocksPerOperation = 96;
constexpr u32 kBlocksRead = 4;

void RunBounded(sim::Programmer& programmer, const sim::Job& job) {
    programmer.Insert(sim::FreshChips(job));
    programmer.SetReadLimit(kBlocksRead);
    if (!programmer.Initialize()) return;

    sim::Host& host = programmer.GetHost();
    if (programmer.PowerUp() && programmer.IdCheck() && programmer.Run(sim::Operation::Erase) == ALG_PASS) {
        using enum sim::Operation;
        for (const sim::Operation operation : {BlankCheck, Program, Verify, Read}) {
            host.Script().stop_after = host.Log().stop_queries + kBlocksPerOperation;
            const ALG_RESULT_E result = programmer.Run(operation);
            if (result != ALG_PASS && result != ALG_ABORTED) break;
        }
    }
    host.Script().stop_after.reset();
    programmer.PowerDown();
}

std::string HarmDone(sim::Job job, const HostileCase& hostile) {
    hostile.spoil(job);
    sim::Programmer programmer(job);
    sim::HostMemory& memory = programmer.GetHost().Memory();
    if (hostile.failing_allocation) memory.FailRequest(*hostile.failing_allocation);
    RunBounded(programmer, job);
    programmer.Unload();

    if (memory.OutstandingPieces() != 0) return "host memory was not given back";
    if (pPSCurPtrNum != 0) return "blocks of the module buffer were not given back";
    if (memory.LargestRequest() > kHugeAllocationBytes) {
        return "the host was asked for " + std::to_string(memory.LargestRequest()) + " bytes";
    }
    for (const auto& chip : programmer.GetChips()) {
        if (!chip) continue;
        if (const auto misuse = UnexcusedMisuse(job, *chip); !misuse.empty())
            return "a chip was misused: " + misuse.front();
    }
    return "";
}

// Each case has a process of its own, so that a crash is named and the other cases still run.
[[noreturn]] void RunAndExit(const sim::Job& job, const HostileCase& hostile) {
    alarm(kHangSeconds);
    const std::string harm = HarmDone(job, hostile);
    std::fputs(harm.c_str(), stderr);
    std::exit(harm.empty() ? EXIT_SUCCESS : EXIT_FAILURE);
}

std::vector<HostileCase> CasesFor(const sim::Job& job) {
    sim::Programmer programmer(job);
    RunBounded(programmer, job);
    return HostileCases(job, programmer.GetHost());
}

using SpoiltExample = testing::TestWithParam<Example>;

TEST_P(SpoiltExample, DoesNoHarm) {
    const sim::Job job = cli::ReadJobFile(GetParam().path);
    std::vector<HostileCase> cases = CasesFor(job);
    if (!IsExhaustive()) cases = Dice(GetParam()).Pick(cases, kShare);
    for (const HostileCase& hostile : cases) {
        EXPECT_EXIT(RunAndExit(job, hostile), testing::ExitedWithCode(EXIT_SUCCESS), "")
            << "with " << hostile.name << " (signal 14 is a hang)";
    }
}

// What reading the job file complains of; for an invalid text it must name the line and the column.
std::string Complaint(const HostileText& hostile) {
    const std::filesystem::path path = testing::TempDir() + "hostile-" + std::to_string(getpid()) + ".toml";
    std::ofstream(path) << hostile.text;
    std::string complaint;
    try {
        cli::ReadJobFile(path);
    } catch (const cli::InvalidJob& error) {
        complaint = error.what();
    }
    std::filesystem::remove(path);
    return complaint;
}

[[noreturn]] void ReadAndExit(const HostileText& hostile) {
    const std::string complaint = Complaint(hostile);
    std::fputs(complaint.c_str(), stderr);
    const bool refused_in_place = complaint.find(", column ") != complaint.npos;
    std::exit(refused_in_place || !hostile.refused ? EXIT_SUCCESS : EXIT_FAILURE);
}

std::vector<HostileText> GeneratedTexts() {
    return GeneratedJobTexts(SeedOfRun(), IsExhaustive() ? kAllGeneratedTexts : kGeneratedTexts);
}

// The texts share a process, and a crash names the last one begun.
[[noreturn]] void ReadAllAndExit(const std::vector<HostileText>& texts, std::chrono::seconds budget) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    for (const HostileText& hostile : texts) {
        if (std::chrono::steady_clock::now() > deadline) break;
        std::fprintf(stderr, "%s: %s\n", hostile.name.c_str(), testing::PrintToString(hostile.text).c_str());
        Complaint(hostile);
    }
    std::exit(EXIT_SUCCESS);
}

TEST_P(SpoiltExample, ReadsNonAsciiTextInItsJobFileUnharmed) {
    std::ifstream file(GetParam().path);
    std::vector<HostileText> texts = HostileJobTexts({std::istreambuf_iterator<char>(file), {}});
    if (!IsExhaustive()) texts = Dice(GetParam()).Pick(texts, kShare);
    for (const HostileText& hostile : texts) {
        EXPECT_EXIT(ReadAndExit(hostile), testing::ExitedWithCode(EXIT_SUCCESS), "") << "with " << hostile.name;
    }
}

TEST(HostileJobText, DoesNoHarmWhenPiecedTogetherAtRandom) {
    const std::chrono::seconds budget(IsExhaustive() ? 3600 : 20);
    EXPECT_EXIT(ReadAllAndExit(GeneratedTexts(), budget), testing::ExitedWithCode(EXIT_SUCCESS), "");
}

// Whatever the walk makes of a text, the parser gets ASCII alone, line for line.
TEST(HostileJobText, ReachesTheParserInAsciiLineForLine) {
    for (const HostileText& hostile : GeneratedTexts()) {
        try {
            const cli::AsciiJobText ascii(hostile.text);
            EXPECT_TRUE(std::ranges::all_of(ascii.Text(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
                << hostile.name;
            EXPECT_EQ(std::ranges::count(ascii.Text(), '\n'), std::ranges::count(hostile.text, '\n')) << hostile.name;
        } catch (const cli::InvalidJob&) {
        }
    }
}

// What a text reads as when a job file holds it, or the complaint about it.
struct Reading {
    std::optional<toml::table> tree;
    std::string complaint;
};

Reading ReadingOf(const std::string& text) {
    try {
        return {cli::ParseJobText(text), ""};
    } catch (const cli::InvalidJob& error) {
        return {std::nullopt, error.what()};
    }
}

std::string WithCharactersBack(std::string text) {
    for (const auto& [code, letter] : kTwinLetters) {
        for (std::size_t at = 0; (at = text.find(letter, at)) != text.npos;) text.replace(at, 1, Utf8(code));
    }
    return text;
}

toml::table WithCharactersBack(const toml::table& table);
toml::array WithCharactersBack(const toml::array& array);

template <typename Node>
auto WithCharactersBack(const Node& node) {
    if constexpr (std::is_same_v<Node, toml::value<std::string>>) {
        return toml::value<std::string>(WithCharactersBack(node.get()));
    } else {
        return node;
    }
}

toml::table WithCharactersBack(const toml::table& table) {
    toml::table restored;
    for (const auto& [key, node] : table) {
        node.visit([&](const auto& item) {
            restored.insert(WithCharactersBack(std::string(key.str())), WithCharactersBack(item));
        });
    }
    return restored;
}

toml::array WithCharactersBack(const toml::array& array) {
    toml::array restored;
    for (const toml::node& node : array)
        node.visit([&](const auto& item) { restored.push_back(WithCharactersBack(item)); });
    return restored;
}

// Which characters a string holds never changes whether a text is TOML, nor what the rest of it reads as.
TEST(HostileJobText, ReadsAsItsTwinInAsciiReads) {
    for (const TwinTexts& twin : NonAsciiStringTwins(SeedOfRun(), IsExhaustive() ? kAllTwins : kTwins)) {
        const Reading reading = ReadingOf(twin.text);
        const Reading twin_reading = ReadingOf(twin.ascii);
        const std::string name = twin.name + ": " + testing::PrintToString(twin.text);
        ASSERT_EQ(reading.tree.has_value(), twin_reading.tree.has_value())
            << name << "\n"
            << reading.complaint << twin_reading.complaint;
        if (reading.tree) {
            EXPECT_TRUE(*reading.tree == WithCharactersBack(*twin_reading.tree)) << name;
        } else {
            EXPECT_THAT(reading.complaint, testing::ContainsRegex("^line [0-9]+, column [0-9]+: ")) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Hostile, SpoiltExample, testing::ValuesIn(SchemeExamples()), NameOfExample);

}  // namespace
}  // namespace nandgang::test
