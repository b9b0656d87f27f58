// A job file's text made safe for the TOML parser, which mishandles non-ASCII text and recurses without limit, and
// the job's text made safe for a message.
#pragma once

#include <filesystem>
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

// How a message shows a piece of the job's text.
enum class Quoting {
    None,    // among the message's words, as a path or an operation is: only control characters and bytes that are no
             // part of valid UTF-8 are escaped
    Double,  // in double quotes, as a TOML basic string, so that a quoted key reads back as the same key
};

// The one way in which a message quotes the job's text (keys, paths, operations and other text values, and what the
// parser quotes of it): each control character, C0, DEL and C1 alike, as the escape that TOML writes for it in a
// basic string, such as \n or \u0085, a byte that is no part of valid UTF-8 as \xFF, and the rest as it is; with
// Quoting::Double also \ and " escaped, and the whole in double quotes. What it writes holds no control character
// and is valid UTF-8, so that escaping it again without quotes changes nothing.
std::string EscapedText(std::string_view text, Quoting quoting);

// A path as a message shows it: EscapedText without quotes.
std::string ShownPath(const std::filesystem::path& path);

}  // namespace nandgang::cli
