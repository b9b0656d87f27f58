// A whole job, as the host runs it. Most jobs are one session of the module: Initialize, power-up, ID check, the
// operations in order, power-down. A read that a program follows makes copies: the session ends after the read,
// and the operations after it run on the other sockets as a second session, with what was read as the image. So
// every scheme meets at Initialize and power-up the image that it writes, and the master is never written by it.
//
//     JobRun run(job, chips);
//     run.Run();
//     run.Verdict(4);
#pragma once

#include <set>

#include "sim/Programmer.h"

namespace nandgang::sim {

// The operations of each session. A session that ends in the read of a copy holds the read and what comes before it.
std::vector<std::vector<Operation>> SessionsOf(const std::vector<Operation>& operations);

class JobRun {
public:
    using EventSink = std::function<void(std::string_view)>;

    // Loads the module for the first session. `chips` holds the job's sockets, by DUT. The module is unloaded, and
    // the board gone, once Run returns.
    JobRun(Job job, Chips chips, ProgrammerOptions options = {}, EventSink on_event = {});

    void Run();

    // Whether the first session got past Initialize; before that the module has not touched the devices.
    bool Initialized() const { return m_initialized; }

    // That of the session that the socket last took part in: a master that was read keeps the verdict of its read
    // whatever becomes of the copies. An error report fails the sockets of the session that it ends.
    Outcome OutcomeOf(u32 socket) const;
    std::string Verdict(u32 socket) const { return OutcomeOf(socket).Verdict(socket); }
    bool AllPassed() const;
    // The first error report of any session.
    const std::optional<ErrorReport>& Error() const { return m_error; }

    // What the last read that passed brought back, or null.
    const Image* ReadImage() const { return m_image_is_read ? &*m_image : nullptr; }
    bool WasSettingAsked(std::string_view name) const;
    const Chips& GetChips() const { return m_chips; }
    // The number of sessions that ran.
    std::size_t SessionCount() const { return m_outcomes.size(); }

private:
    struct Session {
        std::vector<Operation> operations;
        std::vector<u32> sockets;  // in the order of the job's
    };

    void Load();
    void RunSessions();
    // Whether a read of the session brought the master's contents back.
    bool RunSession(const Session& session);
    Session NextSession(const std::vector<Operation>& operations, bool copies) const;

    Job m_job;
    Chips m_chips;
    ProgrammerOptions m_options;
    EventSink m_on_event;

    std::unique_ptr<Programmer> m_programmer;  // the session's; there is one board at a time
    std::vector<Outcome> m_outcomes;
    std::map<u32, std::size_t> m_session_of;  // by socket, the last session it took part in
    std::vector<u32> m_left;                  // the sockets that go on, in the job's order
    bool m_initialized = false;
    std::optional<ErrorReport> m_error;
    std::set<std::string, std::less<>> m_settings_asked;

    // Between sessions the image that goes on, and after the last that of the last.
    std::optional<Image> m_image;
    bool m_image_is_read = false;
};

}  // namespace nandgang::sim
