// A whole job, as the host runs it: the sessions of its plan (sim/Sessions.h), one after the other, each a job of
// the module from Initialize and power-up to power-down, with the outcomes carried from one to the next.
//
//     JobRun run(job, chips);
//     run.Run();
//     run.Verdict(4);
#pragma once

#include <set>

#include "sim/Programmer.h"
#include "sim/Sessions.h"

namespace nandgang::sim {

class JobRun {
public:
    using EventSink = std::function<void(std::string_view)>;

    // Loads the module for the first session. `chips` holds the job's sockets, by DUT. The module is unloaded, and
    // the board gone, once Run returns. Throws std::invalid_argument for a job that its plan refuses.
    JobRun(Job job, Chips chips, ProgrammerOptions options = {}, EventSink on_event = {});

    void Run();

    // Whether the first session got past Initialize; before that the module has not touched the devices.
    bool Initialized() const { return m_initialized; }

    // That of the session that the socket last took part in: a master that was read keeps the verdict of its read
    // whatever becomes of the copies. An error report fails the sockets of the session that it ends; copies that
    // never start for want of the master's contents have not finished the read.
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
    void Load();
    void RunSessions();
    // Whether the session's last read brought its socket's contents back.
    bool RunSession(const PlannedSession& session, const std::vector<u32>& sockets);
    // Those of the session's sockets that hold a device and have not failed in an earlier session.
    std::vector<u32> SocketsThatGoOn(const PlannedSession& session) const;

    Job m_job;
    Chips m_chips;
    ProgrammerOptions m_options;
    EventSink m_on_event;
    SessionPlan m_plan;

    std::unique_ptr<Programmer> m_programmer;  // the session's; there is one board at a time
    std::vector<Outcome> m_outcomes;           // of the sessions that ran
    std::map<u32, Outcome> m_outcome_of;       // by socket
    std::set<u32> m_failed;
    bool m_initialized = false;
    std::optional<ErrorReport> m_error;
    std::set<std::string, std::less<>> m_settings_asked;

    // Between sessions the image that goes on, and after the last that of the last.
    std::optional<Image> m_image;
    bool m_image_is_read = false;
};

}  // namespace nandgang::sim
