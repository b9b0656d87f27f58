#include "sim/JobRun.h"

#include <algorithm>
#include <utility>

namespace nandgang::sim {

// Of the reads before a program, the last makes the copy: every read of a session takes the same socket.
std::vector<std::vector<Operation>> SessionsOf(const std::vector<Operation>& operations) {
    std::vector<std::vector<Operation>> sessions(1);
    for (auto at = operations.begin(); at != operations.end(); ++at) {
        sessions.back().push_back(*at);
        const auto next = std::find_if(at + 1, operations.end(), [](Operation operation) {
            return operation == Operation::Read || operation == Operation::Program;
        });
        if (*at == Operation::Read && next != operations.end() && *next == Operation::Program) sessions.emplace_back();
    }
    return sessions;
}

JobRun::JobRun(Job job, Chips chips, ProgrammerOptions options, EventSink on_event)
    : m_job(std::move(job)), m_chips(std::move(chips)), m_options(std::move(options)), m_on_event(std::move(on_event)) {
    for (const JobSocket& socket : m_job.sockets) {
        if (m_chips[DutOfSocket(socket.number)]) m_left.push_back(socket.number);
    }
    Load();
}

void JobRun::Load() {
    m_programmer.reset();
    m_programmer = std::make_unique<Programmer>(m_job, m_options);
    if (m_on_event) m_programmer->GetHost().Script().on_event = m_on_event;
    // What was read is the image, as a read file is: as large as the device.
    if (m_image) m_programmer->GetHost().GetImage() = *std::exchange(m_image, std::nullopt);
}

void JobRun::Run() {
    RunSessions();
    m_programmer.reset();
}

void JobRun::RunSessions() {
    const std::vector<std::vector<Operation>> sessions = SessionsOf(m_job.operations);
    for (std::size_t at = 0;; ++at) {
        const bool copies = at + 1 < sessions.size();
        const Session session = NextSession(sessions[at], copies);
        const bool read = RunSession(session);
        if (!copies || m_error) return;

        const Outcome& outcome = m_outcomes.back();
        // The master that was read sits out the rest of the job, and so does every socket that has failed.
        std::erase(m_left, session.sockets.front());
        std::erase_if(m_left,
                      [&](u32 socket) { return outcome.sockets.contains(socket) && outcome.sockets.at(socket); });
        if (m_left.empty()) return;
        // Without the master's contents there is nothing to copy: the copies are left as they are, and fail.
        if (!read) {
            m_outcomes.push_back({.unfinished = AlgorithmTypes::READ});
            for (const u32 socket : m_left) m_session_of[socket] = m_outcomes.size() - 1;
            return;
        }
        Load();
    }
}

// A session that copies with nothing but reads takes only the master, so that the copies meet the scheme only with
// the image that they are given; any other takes all the sockets that are left.
JobRun::Session JobRun::NextSession(const std::vector<Operation>& operations, bool copies) const {
    const bool read_alone =
        copies && std::ranges::all_of(operations, [](Operation operation) { return operation == Operation::Read; });
    return {.operations = operations, .sockets = read_alone ? std::vector{m_left.front()} : m_left};
}

bool JobRun::RunSession(const Session& session) {
    Programmer& programmer = *m_programmer;
    Chips chips;
    for (const u32 socket : session.sockets) chips[DutOfSocket(socket)] = m_chips[DutOfSocket(socket)];
    programmer.Insert(chips);
    const bool initialized = programmer.Initialize();
    if (m_outcomes.empty()) m_initialized = initialized;
    m_outcomes.push_back(programmer.RunDevices(session.operations));
    programmer.Unload();

    if (!m_error) m_error = m_outcomes.back().error;
    for (const u32 socket : session.sockets) m_session_of[socket] = m_outcomes.size() - 1;
    const std::set<std::string, std::less<>>& asked = programmer.GetHost().Log().settings_asked;
    m_settings_asked.insert(asked.begin(), asked.end());

    // What the image has become, for the next session and for read_to.
    m_image.emplace(std::move(programmer.GetHost().GetImage()));
    if (!programmer.HasReadImage()) return false;
    m_image->TakeDeviceSize();
    m_image_is_read = true;
    return true;
}

Outcome JobRun::OutcomeOf(u32 socket) const {
    // A socket that no session took is one that the job never came to: the last session ended it.
    const auto session = m_session_of.find(socket);
    Outcome outcome = m_outcomes.at(session != m_session_of.end() ? session->second : m_outcomes.size() - 1);
    outcome.sockets.try_emplace(socket);
    return outcome;
}

bool JobRun::AllPassed() const {
    return !m_error && std::ranges::all_of(m_job.sockets, [this](const JobSocket& socket) {
        return !m_chips[DutOfSocket(socket.number)] || OutcomeOf(socket.number).Passed(socket.number);
    });
}

bool JobRun::WasSettingAsked(std::string_view name) const {
    return m_settings_asked.contains(name);
}

}  // namespace nandgang::sim
