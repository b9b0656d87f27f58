// What became of one set of devices.
#pragma once

#include "sim/Host.h"

namespace nandgang::sim {

struct Outcome {
    // Each occupied socket by its number, with the report that failed it if there was one.
    std::map<u32, std::optional<FailureReport>> sockets;

    // No socket passes after an error report, nor after an operation that did not get to its end.
    std::optional<ErrorReport> error;
    std::optional<AlgorithmTypes::DEV_OP_E> unfinished;

    bool Passed(u32 socket) const { return !error && !unfinished && !sockets.at(socket); }
    bool AllPassed() const;

    // "pass", or such as "fail (verify, block 17, page 3)".
    std::string Verdict(u32 socket) const;
};

// "error 553: TEXT (FILE, line N)"
std::string Describe(const ErrorReport& error);

// A message as one line: without the line ends after it, and with blanks for those inside it.
std::string AsOneLine(std::string_view message);

}  // namespace nandgang::sim
