#include "sim/JobRun.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace nandgang::sim {

JobRun::JobRun(Job job, Chips chips, ProgrammerOptions options, EventSink on_event)
    : m_job(std::move(job)),
      m_chips(std::move(chips)),
      m_options(std::move(options)),
      m_on_event(std::move(on_event)),
      m_plan(PlanSessions(m_job)) {
    if (!m_plan.refusal.empty()) throw std::invalid_argument(m_plan.refusal);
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
    const std::vector<PlannedSession>& sessions = m_plan.sessions;
    for (std::size_t at = 0; at < sessions.size(); ++at) {
        const std::vector<u32> sockets = SocketsThatGoOn(sessions[at]);
        if (at > 0) {
            if (sockets.empty()) return;
            Load();
        }
        const bool read = RunSession(sessions[at], sockets);
        if (!sessions[at].copies || m_error) return;

        for (const auto& [socket, failure] : m_outcomes.back().sockets) {
            if (failure) m_failed.insert(socket);
        }
        // Without the master's contents there is nothing to copy: the copies are left as they are, and fail.
        if (!read) {
            for (const u32 socket : SocketsThatGoOn(sessions[at + 1])) {
                m_outcome_of[socket] = {.unfinished = AlgorithmTypes::READ};
            }
            return;
        }
    }
}

std::vector<u32> JobRun::SocketsThatGoOn(const PlannedSession& session) const {
    std::vector<u32> sockets = session.sockets;
    std::erase_if(sockets, [this](u32 socket) { return !m_chips[DutOfSocket(socket)] || m_failed.contains(socket); });
    return sockets;
}

bool JobRun::RunSession(const PlannedSession& session, const std::vector<u32>& sockets) {
    Programmer& programmer = *m_programmer;
    Chips chips;
    for (const u32 socket : sockets) chips[DutOfSocket(socket)] = m_chips[DutOfSocket(socket)];
    // The plan's socket even where it has failed before: then nothing is read.
    programmer.Insert(chips, session.ReadSocket());
    const bool initialized = programmer.Initialize();
    if (m_outcomes.empty()) m_initialized = initialized;
    const Outcome& outcome = m_outcomes.emplace_back(programmer.RunDevices(session.operations));
    programmer.Unload();

    if (!m_error) m_error = outcome.error;
    for (const u32 socket : sockets) m_outcome_of[socket] = outcome;
    const std::set<std::string, std::less<>>& asked = programmer.GetHost().Log().settings_asked;
    m_settings_asked.insert(asked.begin(), asked.end());

    // What the image has become, for the next session and for read_to.
    m_image.emplace(std::move(programmer.GetHost().GetImage()));
    if (programmer.HasReadImage()) {
        m_image->TakeDeviceSize();
        m_image_is_read = true;
    }
    return programmer.LastReadBroughtBack();
}

Outcome JobRun::OutcomeOf(u32 socket) const {
    // A socket that no session took is one that the job never came to: the last session ended it.
    const auto own = m_outcome_of.find(socket);
    if (own == m_outcome_of.end() && m_outcomes.empty()) throw std::logic_error("no session has run");
    Outcome outcome = own != m_outcome_of.end() ? own->second : m_outcomes.back();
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
