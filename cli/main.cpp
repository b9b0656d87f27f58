#include <CLI/CLI.hpp>

#include <csignal>
#include <iostream>

#include "cli/commands.h"

int main(int argc, char** argv) try {
    using namespace nandgang::cli;

    // A closed pipe or a file size limit is then a failed write, after which the command still tidies up.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);

    CLI::App app("Programs simulated NAND devices, four at a time.", "nandgang");
    app.require_subcommand(1);
    std::string job_file;
    bool debug = false;
    CLI::App* run = app.add_subcommand("run", "Run a job");
    run->add_option("job", job_file, "The job file")->required()->type_name("JOB.toml");
    run->add_flag("--debug", debug, "Also print the debug channel, on standard error");
    app.add_subcommand("schemes", "List the bad-block schemes by id and name");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? kExitPassed : kExitError;
    }

    const ExitStatus status =
        run->parsed() ? RunJobFile(job_file, debug, std::cout, std::cerr) : ListSchemes(std::cout);
    if (!std::cout.flush()) throw std::runtime_error("standard output could not be written");
    return status;
} catch (const std::exception& error) {
    std::cerr << "nandgang: " << error.what() << '\n';
    return nandgang::cli::kExitError;
}
