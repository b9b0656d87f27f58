/*
 * Turns main()'s arguments into one call of RunJobFile or ListSchemes, or into help or a
 * complaint, and returns the exit status. CLI11 fills the local variables during parse(), which
 * throws both for errors and for --help, so the catch block settles those cases first. Past it
 * exactly one subcommand has been parsed, and the code after it relies on that.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace nandgang::cli {

ExitStatus RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app("Programs simulated NAND devices, four at a time.", "nandgang");
    app.require_subcommand(1);
    app.footer("The job file's keys are in docs/job-file.md, and examples/ has a job for every scheme.");
    std::string job_file;
    bool debug = false;
    CLI::App* run = app.add_subcommand("run", "Run a job");
    run->add_option("job", job_file, "The job file")->required()->type_name("JOB.toml");
    run->add_flag("--debug", debug, "Also print the debug channel, on standard error");
    CLI::App* schemes = app.add_subcommand("schemes", "List the bad-block schemes by id and name");
    std::string topic;
    CLI::App* help = app.add_subcommand("help", "Print this help, or that of a command");
    help->add_option("command", topic, "The command whose help to print")->type_name("COMMAND");
    // The parser's own complaints read like the command's others.
    app.failure_message([](const CLI::App*, const CLI::Error& error) {
        return "nandgang: " + std::string(error.what()) + "\nRun with --help for more information.\n";
    });
    // Returns the error status, so that a caller can complain and leave in one statement.
    const auto complain = [&err](const std::string& complaint) {
        err << complaint << "\nRun with --help for more information.\n";
        return kExitError;
    };
    const auto unknown = [&complain](const std::string& name) {
        return complain("nandgang: unknown subcommand '" + name + "': use run, schemes or help");
    };
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help ends the parse the same way, but with success.
        if (error.get_exit_code() == 0) return app.exit(error, out, err) == 0 ? kExitPassed : kExitError;
        // What comes first and is no subcommand is taken for an extra argument.
        const std::vector<std::string> extras = app.remaining();
        // Leftovers count only when no subcommand was recognised: `nandgang frob x` is reported as
        // unknown subcommand 'frob', by its first word.
        if (app.get_subcommands().empty() && !extras.empty()) {
            if (extras.front().starts_with('-')) return complain("nandgang: unknown option '" + extras.front() + "'");
            return unknown(extras.front());
        }
        if (app.get_subcommands().empty()) return complain("nandgang: say what to do: run JOB.toml, schemes or help");
        // job_file is still empty when JOB was not given, as in `nandgang run --debug`.
        if (run->parsed() && job_file.empty())
            return complain("nandgang run: name the job file: nandgang run JOB.toml");
        // Other errors, such as an extra argument after a subcommand, go through the failure
        // message set above.
        return app.exit(error, out, err) == 0 ? kExitPassed : kExitError;
    }
    if (help->parsed() && topic.empty()) {
        // Not app.help(), which would describe the help subcommand itself.
        out << app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal) << '\n';
        return kExitPassed;
    }
    if (help->parsed()) {
        // As `nandgang COMMAND --help` prints it.
        for (const CLI::App* command : {run, schemes, help}) {
            if (command->get_name() != topic) continue;
            // With the program's name passed in, the usage line reads `nandgang run` and not `run`
            // alone.
            out << command->help(app.get_name());
            return kExitPassed;
        }
        return unknown(topic);
    }
    // Help has returned by now, so whatever is not run is schemes.
    return run->parsed() ? RunJobFile(job_file, debug, out, err) : ListSchemes(out);
}

}  // namespace nandgang::cli
