/*
 * Compares two runs of bytes and words the difference for a failed match. PageDifference finds the
 * first mismatch, counts the differing bytes, and has HexLine print the same window of both runs,
 * one under the other. Equal runs give an empty text, which SamePageMatcher takes as a match.
 */
#include "support/SamePage.h"

#include <algorithm>

#include "frame/report.h"

namespace nandgang::test {
namespace {

constexpr std::size_t kWindowBefore = 8;
constexpr std::size_t kWindowBytes = 24;

// The bytes from `first`, those past the end left blank so that the two lines stay aligned.
std::string HexLine(const char* name, ConstBytes bytes, std::size_t first, std::size_t differing) {
    std::string line = name;
    for (std::size_t at = first; at < first + kWindowBytes; ++at) {
        line += at == differing ? '[' : ' ';
        line += at < bytes.size() ? Message("%02X", bytes[at]).Text() : std::string("  ");
    }
    line.erase(line.find_last_not_of(' ') + 1);
    return line + '\n';
}

}  // namespace

std::string PageDifference(ConstBytes actual, ConstBytes expected) {
    const std::size_t common = std::min(actual.size(), expected.size());
    const auto [differs, unused] = std::ranges::mismatch(actual.first(common), expected.first(common));
    const auto first = static_cast<std::size_t>(differs - actual.begin());
    if (first == common && actual.size() == expected.size()) return "";

    const std::size_t longer = std::max(actual.size(), expected.size());
    // Bytes that one side lacks count as differences. With 4 actual and 6 expected bytes that
    // differ at offset 1 as well, `count` ends at 2 + 1 = 3 and `last` is 5.
    std::size_t count = longer - common;
    std::size_t last = longer > common ? longer - 1 : first;
    for (std::size_t at = first; at < common; ++at) {
        if (actual[at] == expected[at]) continue;
        ++count;
        if (longer == common) last = at;
    }
    std::string text =
        Message("%zu of %zu bytes differ, the first at offset %zu (0x%zX)", count, expected.size(), first, first)
            .Text();
    if (last != first) text += Message(", the last at %zu (0x%zX)", last, last).Text();
    if (actual.size() != expected.size()) text += Message("; it has %zu bytes", actual.size()).Text();

    // The min keeps the subtraction from wrapping near the start: a first difference at 100 gives
    // 92, and one at 5 gives 0.
    const std::size_t window = first - std::min(first, kWindowBefore);
    text += Message("\nfrom offset %zu:\n", window).Text();
    text += HexLine("  actual  ", actual, window, first);
    text += HexLine("  expected", expected, window, first);
    return text;
}

}  // namespace nandgang::test
