#include <gmock/gmock.h>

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

TEST(Schemes, AreListedByIdAndName) {
    EXPECT_THAT(Listing(), testing::StartsWith("0\tNone\n1\tSkip Bad Blocks\n"));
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
