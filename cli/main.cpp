#include <csignal>
#include <iostream>

#include "cli/command_line.h"

int main(int argc, char** argv) try {
    using namespace nandgang::cli;

    // A closed pipe or a file size limit is then a failed write, after which the command still tidies up.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);

    const ExitStatus status = RunCommandLine(argc, argv, std::cout, std::cerr);
    if (!std::cout.flush()) throw std::runtime_error("standard output could not be written");
    return status;
} catch (const std::exception& error) {
    std::cerr << "nandgang: " << error.what() << '\n';
    return nandgang::cli::kExitError;
}
