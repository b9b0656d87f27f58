/*
 * Runs each simulated process on a thread of its own but lets only the one named by m_running go
 * on. Reschedule, on the host's thread, hands the turn to the most urgent process that can run and
 * waits to get it back, which happens when that process yields or ends. Processes, queues and
 * signals are therefore used without a lock, by whoever has the turn.
 */
#include "sim/Scheduler.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <utility>

namespace nandgang::sim {
namespace {

// The first element is the count: {2, 10, 11} admits the signals 10 and 11, while {0} admits any.
bool Admits(const os::SIGSELECT* selection, os::SIGSELECT number) {
    const std::span numbers(selection + 1, selection[0]);
    return numbers.empty() || std::ranges::find(numbers, number) != numbers.end();
}

}  // namespace

Scheduler::Scheduler() {
    m_processes.try_emplace(kHostProcess);
}

Scheduler::~Scheduler() {
    for (auto& [id, process] : m_processes) {
        // Each killed process gets a last turn in which its thread ends and is joined; destroying
        // a joinable std::thread would terminate the program.
        if (id != kHostProcess) Kill(id);
    }
}

os::PROCESS Scheduler::Create(u8 priority, std::function<void()> body) {
    const os::PROCESS id = m_processes.rbegin()->first + 1;
    Process& process = m_processes[id];
    process.priority = priority;
    process.body = std::move(body);
    return id;
}

void Scheduler::Start(os::PROCESS process) {
    m_processes.at(process).started = true;
    Reschedule();
}

void Scheduler::Stop(os::PROCESS process) {
    m_processes.at(process).started = false;
    if (process == m_running && process != kHostProcess) Yield();
}

void Scheduler::Kill(os::PROCESS process) {
    m_processes.at(process).killed = true;
    Reschedule();
}

os::SIGNAL* Scheduler::Allocate(std::size_t size, os::SIGSELECT number) {
    std::vector<std::byte> bytes(std::max(size, sizeof(os::SIGNAL)));
    auto* signal = new (bytes.data()) os::SIGNAL{number};
    // Moving a vector keeps its heap block, so `signal` stays valid as the key and as the address
    // handed out.
    m_signals[signal].bytes = std::move(bytes);
    return signal;
}

void Scheduler::Free(os::SIGNAL* signal) {
    if (m_signals.erase(signal) == 0) throw std::logic_error("freeing a signal that is not allocated");
}

void Scheduler::Send(os::SIGNAL* signal, os::PROCESS addressee) {
    m_signals.at(signal).sender = m_running;
    Process& process = m_processes.at(addressee);
    if (process.ended) return Free(signal);
    process.queue.push_back(signal);
    // Any signal wakes the process; Receive looks through the queue again and goes back to waiting
    // if this one is not selected.
    process.waiting = false;
    Reschedule();
}

os::SIGNAL* Scheduler::Receive(const os::SIGSELECT* selection) {
    Process& self = m_processes.at(m_running);
    for (;;) {
        const auto found =
            std::ranges::find_if(self.queue, [&](os::SIGNAL* queued) { return Admits(selection, queued->number); });
        if (found != self.queue.end()) {
            os::SIGNAL* const signal = *found;
            self.queue.erase(found);
            return signal;
        }
        if (m_running == kHostProcess) return nullptr;
        self.waiting = true;
        Yield();
    }
}

// Only the host's process hands out turns; any other keeps running until it waits.
void Scheduler::Reschedule() {
    if (m_running != kHostProcess) return;
    for (os::PROCESS id = NextToRun(); id != kHostProcess; id = NextToRun()) {
        Process& process = m_processes.at(id);
        if (process.thread.joinable()) {
            PassTurnTo(id);
        } else {
            m_running = id;
            process.thread = std::thread(&Scheduler::RunProcess, this, id);
        }
        AwaitTurn(kHostProcess);
        if (process.ended) process.thread.join();
    }
    if (m_escaped) std::rethrow_exception(std::exchange(m_escaped, nullptr));
}

os::PROCESS Scheduler::NextToRun() const {
    os::PROCESS next = kHostProcess;
    for (const auto& [id, process] : m_processes) {
        // With equal priorities the lower id wins, since the map is ordered and the comparison
        // strict. The host's id as the result means that nobody can run.
        if (process.CanRun() && (next == kHostProcess || process.priority < m_processes.at(next).priority)) next = id;
    }
    return next;
}

void Scheduler::RunProcess(os::PROCESS id) {
    Process& self = m_processes.at(id);
    try {
        if (!self.killed) self.body();
    } catch (const Killed&) {
        // The stack is unwound, which is all that was wanted.
    } catch (...) {
        m_escaped = std::current_exception();
    }
    for (os::SIGNAL* signal : std::exchange(self.queue, {})) Free(signal);
    // Set before the turn goes back, as Reschedule then reads it to decide whether to join the
    // thread.
    self.ended = true;
    PassTurnTo(kHostProcess);
}

void Scheduler::PassTurnTo(os::PROCESS id) {
    const std::lock_guard lock(m_turn_mutex);
    m_running = id;
    m_turn.notify_all();
}

void Scheduler::AwaitTurn(os::PROCESS id) {
    std::unique_lock lock(m_turn_mutex);
    m_turn.wait(lock, [&] { return m_running == id; });
}

void Scheduler::Yield() {
    // Kept in a local because PassTurnTo overwrites m_running.
    const os::PROCESS self = m_running;
    PassTurnTo(kHostProcess);
    AwaitTurn(self);
    if (m_processes.at(self).killed) throw Killed{};
}

}  // namespace nandgang::sim
