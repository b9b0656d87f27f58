// Checks of a job file's text that come before the TOML parser sees it, for input that the parser mishandles.
#pragma once

#include <string_view>

namespace nandgang::cli {

// Throws InvalidJob, naming the line, for a line with so many dots that the parser would recurse too deep. And,
// naming the line and the column, for a non-ASCII character where the parser looks for white space, since it cannot
// class some of them and its behaviour is then undefined: outside strings and comments, where TOML allows none
// anyway, and after a backslash in a multi-line basic string and the white space that follows it. A leading
// byte-order mark is let through.
void CheckJobText(std::string_view text);

}  // namespace nandgang::cli
