/*
 * Collects the numbered job files below the examples folder, sorted for listing, and derives a
 * read limit from a job's block selection.
 */
#include "support/examples.h"

#include <algorithm>
#include <cctype>

namespace nandgang::test {

std::filesystem::path ExamplesFolder() {
    return NANDGANG_EXAMPLES;
}

std::vector<Example> SchemeExamples() {
    std::vector<Example> examples;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ExamplesFolder())) {
        std::string name = entry.path().stem();
        if (entry.path().extension() != ".toml" || std::isdigit(name.front()) == 0) continue;
        // "026-qualcomm-mpf" becomes "026_qualcomm_mpf"; stoul then stops at the underscore and
        // gives 26.
        std::ranges::replace_if(
            name, [](unsigned char character) { return std::isalnum(character) == 0; }, '_');
        examples.push_back({static_cast<u32>(std::stoul(name)), name, entry.path()});
    }
    // Text order equals id order only while the ids have equally many digits.
    std::ranges::sort(examples, {}, &Example::name);
    return examples;
}

std::optional<u32> ReadLimitFor(const sim::Job& job) {
    if (!job.program_blocks || job.program_blocks->empty()) return std::nullopt;
    // Ranges 0-3 and 10-12 give 13.
    return std::ranges::max(*job.program_blocks, {}, &sim::BlockRange::last).last + 1;
}

}  // namespace nandgang::test
