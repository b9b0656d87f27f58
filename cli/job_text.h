// A job file's text made safe for the TOML parser, which mishandles non-ASCII text and recurses without limit, and
// its keys made safe for a message.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nandgang::cli {

// The same document in ASCII alone, line for line. Each non-ASCII character of a string becomes its \u or \U escape,
// and a literal string that holds one becomes the equal basic string; one of a comment becomes '?'. Where this walk
// and the parser differ on where a string or a comment lies, the parser still meets nothing but ASCII, and so at
// worst refuses the text or reads a wrong value.
class AsciiJobText {
public:
    // Throws InvalidJob, naming the line and the column, for invalid UTF-8; for a non-ASCII character outside strings
    // and comments, where TOML allows none, or just after a backslash; and for a statement whose lists, inline tables
    // and parts of dotted keys nest so deep that the parsed tree would exhaust the stack. A leading byte-order mark
    // is dropped.
    explicit AsciiJobText(std::string_view text);

    const std::string& Text() const { return m_text; }

    // The column in the job file of a place in Text(), both counted in characters from 1.
    std::size_t ColumnOf(std::size_t line, std::size_t column) const;

private:
    friend class Translation;

    std::string m_text;
    std::vector<std::size_t> m_columns;  // of each byte of m_text in the job file, and of the end
};

// A key as every message shows it: each control character as the escape that TOML writes for it in a basic string,
// such as \n or \u0000, and the rest as it is. A key that this changes can only be named in quotes.
std::string EscapedKey(std::string_view key);

}  // namespace nandgang::cli
