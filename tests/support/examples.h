// The jobs in examples/. That of a scheme is examples/FAMILY/NNN-name.toml, where NNN is the scheme's id.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/types.h"

namespace nandgang::test {

struct Example {
    u32 id = 0;
    std::string name;  // "026_qualcomm_mpf", fit to name a test
    std::filesystem::path path;
};

std::filesystem::path ExamplesFolder();

// In the order of their ids.
std::vector<Example> SchemeExamples();

}  // namespace nandgang::test
