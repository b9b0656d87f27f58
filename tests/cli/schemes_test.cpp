#include <gmock/gmock.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "cli/commands.h"
#include "cli/job_file.h"
#include "support/examples.h"
#include "support/scheme_ids.h"

namespace nandgang::test {
namespace {

using testing::HasSubstr;

std::string Listing() {
    std::ostringstream out;
    EXPECT_EQ(cli::ListSchemes(out), cli::kExitPassed);
    return out.str();
}

// Jobs in the field name their scheme by its id, and the order decides between two with the same one.
TEST(Schemes, KeepTheirIdsNamesAndOrder) {
    std::ostringstream expected;
    expected << std::ifstream(ExamplesFolder() / "../tests/cli/registrations.txt").rdbuf();
    EXPECT_EQ(Listing(), expected.str());
}

// The tests name schemes by the ids of the list of scheme files, so those must be the ids that the files register.
TEST(Schemes, RegisterTheIdsOfTheirList) {
    std::vector<u32> registered;
    std::istringstream listing(Listing());
    for (std::string line; std::getline(listing, line);) registered.push_back(static_cast<u32>(std::stoul(line)));
    EXPECT_THAT(registered, testing::ElementsAreArray(scheme::kListed));
}

TEST(Schemes, HaveAnExampleForEveryId) {
    std::set<u32> without_example;
    std::istringstream listing(Listing());
    for (std::string line; std::getline(listing, line);) without_example.insert(static_cast<u32>(std::stoul(line)));

    for (const Example& example : SchemeExamples()) {
        const sim::Job job = cli::ReadJobFile(example.path);
        EXPECT_EQ(std::get<u32>(job.settings.at(sim::kSchemeSetting)), example.id) << example.path;
        without_example.erase(example.id);
    }
    EXPECT_THAT(without_example, testing::IsEmpty());
}

// The index of docs/schemes/README.md has a row for each id that a job can pick, with the name of its first
// registration, the page of its family, which has the scheme's row, and its example jobs.
TEST(Schemes, HaveAnIndexThatKeepsUpWithTheRegistryAndTheExamples) {
    const std::filesystem::path docs = ExamplesFolder() / "../docs/schemes";
    const auto read = [&docs](const std::string& page) {
        return (std::ostringstream() << std::ifstream(docs / page).rdbuf()).str();
    };
    std::map<u32, std::string> names;
    std::istringstream listing(Listing());
    for (std::string id, name; std::getline(listing, id, '\t') && std::getline(listing, name);) {
        names.emplace(std::stoul(id), name);
    }
    std::map<u32, std::vector<std::filesystem::path>> examples;
    for (const Example& example : SchemeExamples()) examples[example.id].push_back(example.path);

    std::vector<std::string> expected;
    for (const auto& [id, name] : names) {
        if (examples[id].empty()) continue;  // which the test above reports
        const std::string family = examples[id].front().parent_path().filename();
        const std::string page = family == "base" ? "README.md" : family + ".md";
        const std::string row = "| " + std::to_string(id) + " | " + name + " |";
        EXPECT_THAT(read(page), HasSubstr("\n" + row + " ")) << "no row on " << page;
        std::string line = row + " [" + (family == "base" ? "this page" : page) + "](" + page + ") |";
        for (const std::filesystem::path& path : examples[id]) {
            line += std::string(path == examples[id].front() ? " " : ", ") + "[" + path.filename().string() + "](" +
                    "../../examples/" + path.lexically_relative(ExamplesFolder()).string() + ")";
        }
        expected.push_back(line + " |");
    }

    std::vector<std::string> index;
    std::string line;
    const std::string readme = read("README.md");
    const std::size_t section = readme.find("\n## Every id\n");
    ASSERT_NE(section, readme.npos);
    std::istringstream lines(readme.substr(section + 1));
    std::getline(lines, line);
    while (std::getline(lines, line) && !line.starts_with("## ")) {
        if (line.starts_with("| ") && std::isdigit(static_cast<unsigned char>(line[2])) != 0) index.push_back(line);
    }
    EXPECT_THAT(index, testing::ElementsAreArray(expected));
}

}  // namespace
}  // namespace nandgang::test
