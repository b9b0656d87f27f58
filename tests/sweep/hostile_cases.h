// The ways in which an example's job is spoilt, one at a time.
#pragma once

#include <functional>
#include <utility>

#include "sim/Programmer.h"

namespace nandgang::test {

struct HostileCase {
    std::string name;
    std::function<void(sim::Job&)> spoil = [](sim::Job&) {};
    std::optional<u32> failing_allocation;
};

struct HostileText {
    std::string name;
    std::string text;
    bool refused = true;  // with a complaint that names the line and the column
};

// Each setting that the job gives or the module asked for absent or extreme; the image empty, zeros or noise;
// every kind of device; and each of the module's requests for host memory refused.
std::vector<HostileCase> HostileCases(const sim::Job& job, sim::Host& host_of_sound_run);

// The job file's text with a non-ASCII character where the parser looks for white space: in a key, in a list, in an
// inline table, after a line-ending backslash and after a value that the parser reads on past its end. Each is one at
// either end of a range of characters that the parser cannot class, so that it reaches undefined behaviour if it
// meets the character. And one statement that nests deeper than the stack holds.
std::vector<HostileText> HostileJobTexts(const std::string& text);

// Texts pieced together at random, by a generator seeded with `seed`, from TOML's tokens and values, junk, invalid
// UTF-8 and characters that the parser cannot class. Any outcome but a crash will do.
std::vector<HostileText> GeneratedJobTexts(u32 seed, std::size_t count);

// A text and its twin, in which each non-ASCII character is the ASCII letter that stands for it.
struct TwinTexts {
    std::string name, text, ascii;
};

// The non-ASCII characters of the twinned texts, and their letters, which the texts hold nowhere else. None of the
// letters starts an escape or belongs in a number, a date or a boolean.
inline constexpr std::pair<char32_t, char> kTwinLetters[] = {
    {0xE9, 'q'}, {0x4E2D, 'w'}, {0x1F600, 'y'}, {0x3000, 'k'}, {0xFEFF, 'j'}, {0xA1, 'h'}, {0x10FFFF, 'g'}};

// Texts, by a generator seeded with `seed`, whose strings of every kind hold non-ASCII characters, each followed by
// a quote of either kind, a backslash, a bracket, a comma, a comment, another of them or the end of the string; and
// whose strings are followed by the same.
std::vector<TwinTexts> NonAsciiStringTwins(u32 seed, std::size_t count);

}  // namespace nandgang::test
