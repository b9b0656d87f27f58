// What the `nandgang` command does, apart from reading its command line.
#pragma once

#include <filesystem>
#include <iosfwd>

namespace nandgang::cli {

enum ExitStatus { kExitPassed = 0, kExitSocketFailed = 1, kExitError = 2 };

// The event log and the verdicts go to `out`; an error, and the debug channel if it is asked for, to `err`.
ExitStatus RunJobFile(const std::filesystem::path& job_file, bool debug, std::ostream& out, std::ostream& err);

ExitStatus ListSchemes(std::ostream& out);

}  // namespace nandgang::cli
