// The two records that describe the module to those who load it. Each has a section of its own, and the module
// itself reads neither.
#pragma once

#include <bit>
#include <type_traits>

#include "platform/types.h"

namespace nandgang {

// For the operating system's loader, first in the module's image. Words are big-endian.
//
//   0-3      magic
//   4-7      size of the text area
//   8-11     length of the text, with its last line feed
//   20-23    the record's own address
//   36-67    "OSE load module"
//   68-4163  lines of KEY=VALUE, then zeros
struct LoadModuleConfiguration {
    using Word = std::array<u8, 4>;

    // Only where a pointer is such a word can the loader fill one in. Elsewhere the field is 0.
    static constexpr bool kRelocatable = sizeof(void*) == sizeof(Word) && std::endian::native == std::endian::big;
    using Address = std::conditional_t<kRelocatable, const void*, u32>;

    Word magic;
    Word text_area_size;
    Word text_length;
    std::array<Word, 2> reserved1;
    Address own_address;
    std::array<Word, 3> reserved2;
    std::array<char, 32> title;
    std::array<char, 0x1000> text;
};
static_assert(sizeof(LoadModuleConfiguration) == 4164);

// For the host's loading software.
//
//   0-39       title
//   40-1039    lines of KEY=VALUE with line feeds between them, then zeros
//   1040-1051  zeros, to the end of the section
struct ModuleSignature {
    std::array<char, 40> title;
    std::array<char, 1000> build_lines;
    std::array<char, 12> padding;
};
static_assert(sizeof(ModuleSignature) == 1052);

extern "C" {
extern const LoadModuleConfiguration lm_configuration;
extern const ModuleSignature algo_signature;
}

}  // namespace nandgang
