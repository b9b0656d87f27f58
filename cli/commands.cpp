#include "cli/commands.h"

#include <list>
#include <ostream>

#include "cli/files.h"
#include "cli/job_file.h"
#include "sim/Programmer.h"
#include "sim/registrations.h"

namespace nandgang::cli {
namespace {

sim::Chips LoadChips(const sim::Job& job) {
    sim::Chips chips = sim::FreshChips(job);
    for (const sim::JobSocket& socket : job.sockets) {
        if (std::filesystem::exists(socket.file)) LoadDevice(socket.file, *chips[DutOfSocket(socket.number)]);
    }
    return chips;
}

// No file takes its place until all are written.
void SaveOutputs(const sim::Job& job, sim::Programmer& programmer) {
    std::list<OutputFile> outputs;
    for (const sim::JobSocket& socket : job.sockets) {
        if (!socket.file.empty()) SaveDevice(programmer.Chip(socket.number), outputs.emplace_back(socket.file));
    }
    if (!job.read_to.empty() && programmer.HasReadImage()) {
        SaveImage(programmer.GetHost().GetImage(), outputs.emplace_back(job.read_to));
    }
    for (OutputFile& output : outputs) output.Close();
    for (OutputFile& output : outputs) output.MoveIntoPlace();
}

// A line for each socket whose device the module misused: a fault of the module, whatever the verdict.
void WarnOfMisuse(const sim::Job& job, sim::Programmer& programmer, std::ostream& err) {
    for (const sim::JobSocket& socket : job.sockets) {
        const sim::NandChip& chip = programmer.Chip(socket.number);
        if (chip.MisuseCount() == 0) continue;
        err << "nandgang: warning: socket " << socket.number << ": the device was misused ";
        if (chip.MisuseCount() == 1) {
            err << "once: ";
        } else {
            err << chip.MisuseCount() << " times; the first: ";
        }
        err << chip.Misuse().front() << '\n';
    }
}

ExitStatus RunJob(const sim::Job& job, bool debug, std::ostream& out, std::ostream& err) {
    sim::ProgrammerOptions options;
    if (debug) options.debug = [&err](std::string_view text) { err << text; };
    sim::Programmer programmer(job, options);
    programmer.GetHost().Script().on_event = [&out](std::string_view text) { out << sim::AsOneLine(text) << '\n'; };
    programmer.Insert(LoadChips(job));

    // Power-up follows a sound Initialize, and before it the module has not touched the devices.
    const bool powered_up = programmer.Initialize();
    const sim::Outcome outcome = programmer.RunDevices();
    programmer.Unload();
    if (outcome.error) err << sim::Describe(*outcome.error) << '\n';
    for (const sim::JobSocket& socket : job.sockets) {
        out << "socket " << socket.number << ": " << outcome.Verdict(socket.number) << '\n';
    }
    WarnOfMisuse(job, programmer, err);
    if (powered_up) SaveOutputs(job, programmer);

    if (outcome.error) return kExitError;
    return outcome.AllPassed() ? kExitPassed : kExitSocketFailed;
}

}  // namespace

ExitStatus RunJobFile(const std::filesystem::path& job_file, bool debug, std::ostream& out, std::ostream& err) {
    try {
        return RunJob(ReadJobFile(job_file), debug, out, err);
    } catch (const std::runtime_error& error) {
        err << error.what() << '\n';
        return kExitError;
    }
}

ExitStatus ListSchemes(std::ostream& out) {
    const sim::Programmer loaded({});
    for (const SchemeRecord& scheme : sim::Registrations()) out << scheme.unique_id << '\t' << scheme.name << '\n';
    return kExitPassed;
}

}  // namespace nandgang::cli
