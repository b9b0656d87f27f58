// What the sweep and the hostile-input run share: a test for each example, and seeded choices that are the same
// on every build.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "support/examples.h"

namespace nandgang::test {

// Under the sanitizers or the emulator.
inline constexpr bool kSlowBuild = NANDGANG_SLOW_BUILD;

// NANDGANG_EXHAUSTIVE=1 asks for every case in place of a seeded share.
inline bool IsExhaustive() {
    return std::getenv("NANDGANG_EXHAUSTIVE") != nullptr;
}

// NANDGANG_SEED=n gives other cases.
inline u32 SeedOfRun() {
    const char* seed = std::getenv("NANDGANG_SEED");
    return seed != nullptr ? static_cast<u32>(std::stoul(seed)) : 0;
}

class Dice {
public:
    explicit Dice(const Example& example) {
        std::seed_seq seeds{example.id, SeedOfRun()};
        m_generator.seed(seeds);
    }

    u32 Below(std::size_t bound) { return static_cast<u32>(m_generator() % bound); }

    // At most `count` of the items, in a random order.
    template <typename T>
    std::vector<T> Pick(std::vector<T> items, std::size_t count) {
        count = std::min(count, items.size());
        for (std::size_t at = 0; at < count; ++at) std::swap(items[at], items[at + Below(items.size() - at)]);
        items.resize(count);
        return items;
    }

private:
    std::mt19937 m_generator;
};

inline std::string NameOfExample(const testing::TestParamInfo<Example>& info) {
    return info.param.name;
}

inline void PrintTo(const Example& example, std::ostream* out) {
    *out << example.path.filename().string();
}

}  // namespace nandgang::test
