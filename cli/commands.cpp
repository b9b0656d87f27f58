#include "cli/commands.h"

#include <algorithm>
#include <list>
#include <ostream>

#include "cli/files.h"
#include "cli/job_file.h"
#include "cli/job_text.h"
#include "sim/JobRun.h"
#include "sim/registrations.h"

namespace nandgang::cli {
namespace {

constexpr const char* kWarning = "nandgang: warning: ";

const sim::NandChip& ChipIn(const sim::JobRun& run, const sim::JobSocket& socket) {
    return *run.GetChips().at(DutOfSocket(socket.number));
}

// Whether the job reads or verifies the socket's device before anything programs it.
bool LooksAtEarlierContents(const sim::Job& job, const sim::JobSocket& socket) {
    const bool is_read = socket.number == sim::ReadSocketOf(sim::SocketNumbers(job.sockets));
    for (const sim::Operation operation : job.operations) {
        if (operation == sim::Operation::Program) return false;
        if (operation == sim::Operation::Verify || (operation == sim::Operation::Read && is_read)) return true;
    }
    return false;
}

sim::Chips LoadChips(const sim::Job& job, std::ostream& err) {
    sim::Chips chips = sim::FreshChips(job);
    for (const sim::JobSocket& socket : job.sockets) {
        if (std::filesystem::exists(socket.file)) {
            LoadDevice(socket.file, *chips[DutOfSocket(socket.number)]);
        } else if (!socket.file.empty() && LooksAtEarlierContents(job, socket)) {
            err << kWarning << "socket " << socket.number << ": " << ShownPath(socket.file)
                << " does not exist: a fresh chip stands in\n";
        }
    }
    return chips;
}

// Names each setting of the job that neither the module nor the host asked for in the whole job: a misspelt name
// is otherwise ignored without a word. A job that an error report ended has not come to every setting.
void WarnOfUnreadSettings(const sim::Job& job, const sim::JobRun& run, std::ostream& err) {
    if (run.Error()) return;
    for (const auto& [name, value] : job.settings) {
        if (!run.WasSettingAsked(name))
            err << kWarning << "no part of the job read the setting " << EscapedText(name, Quoting::Double) << '\n';
    }
}

// No file takes its place until all are written.
void SaveOutputs(const sim::Job& job, const sim::JobRun& run) {
    std::list<OutputFile> outputs;
    for (const sim::JobSocket& socket : job.sockets) {
        if (!socket.file.empty()) SaveDevice(ChipIn(run, socket), outputs.emplace_back(socket.file));
    }
    if (!job.read_to.empty() && run.ReadImage() != nullptr)
        SaveImage(*run.ReadImage(), outputs.emplace_back(job.read_to));
    for (OutputFile& output : outputs) output.Close();
    for (OutputFile& output : outputs) output.MoveIntoPlace();
}

// A line for each socket whose device the module misused: a fault of the module, whatever the verdict.
void WarnOfMisuse(const sim::Job& job, const sim::JobRun& run, std::ostream& err) {
    for (const sim::JobSocket& socket : job.sockets) {
        const sim::NandChip& chip = ChipIn(run, socket);
        if (chip.MisuseCount() == 0) continue;
        err << kWarning << "socket " << socket.number << ": the device was misused ";
        if (chip.MisuseCount() == 1) {
            err << "once: ";
        } else {
            err << chip.MisuseCount() << " times; the first: ";
        }
        err << chip.Misuse().front() << '\n';
    }
}

// The job's scheme id if the loaded module has no scheme with it.
std::optional<u32> UnregisteredScheme(const sim::Job& job) {
    const auto setting = job.settings.find(sim::kSchemeSetting);
    const u32* id = setting != job.settings.end() ? std::get_if<u32>(&setting->second) : nullptr;
    if (id == nullptr) return std::nullopt;
    const std::vector<SchemeRecord> schemes = sim::Registrations();
    if (std::ranges::any_of(schemes, [id](const SchemeRecord& scheme) { return scheme.unique_id == *id; })) {
        return std::nullopt;
    }
    return *id;
}

ExitStatus RunJob(const sim::Job& job, bool debug, std::ostream& out, std::ostream& err) {
    sim::ProgrammerOptions options;
    if (debug) options.debug = [&err](std::string_view text) { err << text; };
    sim::JobRun run(job, LoadChips(job, err), options,
                    [&out](std::string_view text) { out << sim::AsOneLine(text) << '\n'; });
    // While the module is loaded.
    const std::optional<u32> unregistered = UnregisteredScheme(job);
    run.Run();

    if (run.Error()) {
        err << sim::Describe(*run.Error()) << '\n';
        // The module's report gives the id in hexadecimal, and not where to find those that there are.
        if (unregistered) err << "nandgang: no scheme has id " << *unregistered << "; `nandgang schemes` lists them\n";
    }
    WarnOfUnreadSettings(job, run, err);
    for (const sim::JobSocket& socket : job.sockets) {
        out << "socket " << socket.number << ": " << run.Verdict(socket.number) << '\n';
    }
    WarnOfMisuse(job, run, err);
    // Power-up follows a sound Initialize, and before it the module has not touched the devices.
    if (run.Initialized()) SaveOutputs(job, run);

    if (run.Error()) return kExitError;
    return run.AllPassed() ? kExitPassed : kExitSocketFailed;
}

}  // namespace

ExitStatus RunJobFile(const std::filesystem::path& job_file, bool debug, std::ostream& out, std::ostream& err) {
    try {
        return RunJob(ReadJobFile(job_file), debug, out, err);
    } catch (const std::runtime_error& error) {
        // The simulated programmer names the image in a fault of its own, and cannot escape it. What is escaped
        // already comes out the same.
        err << EscapedText(error.what(), Quoting::None) << '\n';
        return kExitError;
    }
}

ExitStatus ListSchemes(std::ostream& out) {
    const sim::Programmer loaded({});
    for (const SchemeRecord& scheme : sim::Registrations()) out << scheme.unique_id << '\t' << scheme.name << '\n';
    return kExitPassed;
}

}  // namespace nandgang::cli
