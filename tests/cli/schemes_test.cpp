#include <gmock/gmock.h>

#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "cli/commands.h"
#include "cli/job_file.h"
#include "support/examples.h"
#include "support/scheme_ids.h"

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

}  // namespace
}  // namespace nandgang::test
