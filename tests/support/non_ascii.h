// Non-ASCII text for the tests that read job files.
#pragma once

#include <string>

namespace nandgang::test {

// The first and the last of each range of characters that the TOML parser cannot class as white space or not, so
// that its behaviour is undefined where it looks for white space: U+00A1 to U+0499, U+2C5E to U+3057 but U+3000, and
// U+FB26 to U+FEFE.
inline constexpr char32_t kUnclassedRangeEnds[] = {0xA1, 0x499, 0x2C5E, 0x2FFF, 0x3001, 0x3057, 0xFB26, 0xFEFE};

// Of a character from U+0080 on.
inline std::string Utf8(char32_t code) {
    const auto continuation = [&](int shift) { return static_cast<char>(0x80 | (code >> shift & 0x3F)); };
    if (code < 0x800) return {static_cast<char>(0xC0 | code >> 6), continuation(0)};
    if (code < 0x10000) return {static_cast<char>(0xE0 | code >> 12), continuation(6), continuation(0)};
    return {static_cast<char>(0xF0 | code >> 18), continuation(12), continuation(6), continuation(0)};
}

}  // namespace nandgang::test
