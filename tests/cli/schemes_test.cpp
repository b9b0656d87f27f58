#include <gmock/gmock.h>

#include <fstream>
#include <set>
#include <sstream>

#include "cli/commands.h"
#include "cli/job_file.h"
#include "support/examples.h"

namespace nandgang::test {
namespace {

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

}  // namespace
}  // namespace nandgang::test
