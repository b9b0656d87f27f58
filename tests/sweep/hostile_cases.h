// The ways in which an example's job is spoilt, one at a time.
#pragma once

#include <functional>

#include "sim/Programmer.h"

namespace nandgang::test {

struct HostileCase {
    std::string name;
    std::function<void(sim::Job&)> spoil = [](sim::Job&) {};
    std::optional<u32> failing_allocation;
};

// Each setting that the job gives or the module asked for absent or extreme; the image empty, zeros or noise;
// every kind of device; and each of the module's requests for host memory refused.
std::vector<HostileCase> HostileCases(const sim::Job& job, sim::Host& host_of_sound_run);

}  // namespace nandgang::test
