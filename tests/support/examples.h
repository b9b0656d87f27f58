// The jobs in examples/. That of a scheme is examples/FAMILY/NNN-name.toml, where NNN is the scheme's id.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sim/Job.h"

namespace nandgang::test {

struct Example {
    u32 id = 0;
    std::string name;  // "026_qualcomm_mpf", fit to name a test
    std::filesystem::path path;
};

std::filesystem::path ExamplesFolder();

// In the order of their ids.
std::vector<Example> SchemeExamples();

// Where a test may end the job's read, which would take the whole device: after the last selected block.
std::optional<u32> ReadLimitFor(const sim::Job& job);

}  // namespace nandgang::test
