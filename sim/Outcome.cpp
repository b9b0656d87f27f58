/*
 * Puts the results of an operation into words, a verdict for each socket and one line for an error
 * report.
 */
#include "sim/Outcome.h"

namespace nandgang::sim {
namespace {

using std::to_string;

std::string NameOf(AlgorithmTypes::DEV_OP_E op) {
    switch (op) {
        case AlgorithmTypes::ID_CHECK: return "id-check";
        case AlgorithmTypes::BLANK_CHECK: return "blank-check";
        case AlgorithmTypes::ERASE: return "erase";
        case AlgorithmTypes::PROGRAM: return "program";
        case AlgorithmTypes::VERIFY: return "verify";
        case AlgorithmTypes::READ: return "read";
        case AlgorithmTypes::BB_SCAN: break;
    }
    return "bad-block-scan";
}

}  // namespace

bool Outcome::AllPassed() const {
    // An error fails the whole outcome, whatever the sockets say. With no sockets and no error
    // this is true.
    return !error && std::ranges::all_of(sockets, [this](const auto& socket) { return Passed(socket.first); });
}

std::string Outcome::Verdict(u32 socket) const {
    // The socket's own failure outranks the shared error, and that outranks an unfinished
    // operation. A socket that is not listed makes at() throw.
    if (const std::optional<FailureReport>& failure = sockets.at(socket)) {
        return "fail (" + NameOf(failure->op) + ", block " + to_string(failure->Block()) + ", page " +
               to_string(failure->Page()) + ")";
    }
    if (error) return "fail (error " + to_string(error->code) + ")";
    if (unfinished) return "fail (" + NameOf(*unfinished) + " not finished)";
    return "pass";
}

std::string Describe(const ErrorReport& error) {
    return "error " + to_string(error.code) + ": " + AsOneLine(error.text) + " (" + error.source + ", line " +
           to_string(error.line) + ")";
}

std::string AsOneLine(std::string_view message) {
    // For a message of nothing but line ends, npos + 1 wraps to 0 and the line is empty.
    // "a\r\nb\r\n" becomes "a  b", with two spaces.
    std::string line(message.substr(0, message.find_last_not_of("\r\n") + 1));
    std::ranges::replace_if(
        line, [](char character) { return character == '\n' || character == '\r'; }, ' ');
    return line;
}

}  // namespace nandgang::sim
