// The TOML parser, configured as every part of the command that reads a job file must see it, and the tree that a
// job file's text reads as.
#pragma once

// The parser's assertions fire on some kinds of bad TOML, such as "[.a]", just before it would report them.
#define TOML_ASSERT(condition) static_assert(true)
#include <toml++/toml.h>

#include <string_view>

namespace nandgang::cli {

// Throws InvalidJob, naming the line and the column, where the text is no TOML or AsciiJobText refuses it.
toml::table ParseJobText(std::string_view text);

}  // namespace nandgang::cli
