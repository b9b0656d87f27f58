// The `nandgang` command's command line: which of its commands runs, and on what.
#pragma once

#include <iosfwd>

#include "cli/commands.h"

namespace nandgang::cli {

// The arguments are main()'s, the program's name first. Help goes to `out`; a complaint about the command line, in
// one line and a hint, to `err`.
ExitStatus RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace nandgang::cli
