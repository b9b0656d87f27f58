// The processes and signals of the simulated OS. Each process is a thread, but they take turns: one runs until
// it has to wait, and the host's process, which is the caller's thread, goes on only when none of them can.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/os.h"

namespace nandgang::sim {

class Scheduler {
public:
    static constexpr os::PROCESS kHostProcess = 1;

    Scheduler();
    ~Scheduler();

    // The process does not run before it is started. The lower priority number runs first.
    os::PROCESS Create(u8 priority, std::function<void()> body);
    void Start(os::PROCESS process);
    void Stop(os::PROCESS process);

    // Unwinds the process at its next turn, and frees the signals queued for it.
    void Kill(os::PROCESS process);

    os::PROCESS Current() const { return m_running; }

    os::SIGNAL* Allocate(std::size_t size, os::SIGSELECT number);
    void Free(os::SIGNAL* signal);
    os::PROCESS SenderOf(os::SIGNAL* signal) const { return m_signals.at(signal).sender; }
    std::size_t SignalsInUse() const { return m_signals.size(); }

    // A signal to a process that has ended is dropped.
    void Send(os::SIGNAL* signal, os::PROCESS addressee);

    // The host's process would wait for ever, so it gets null when nothing is queued.
    os::SIGNAL* Receive(const os::SIGSELECT* selection);

private:
    struct Process {
        u8 priority = 0;
        std::function<void()> body;
        std::thread thread;
        std::deque<os::SIGNAL*> queue;
        bool started = false;
        bool waiting = false;
        bool killed = false;
        bool ended = false;

        bool CanRun() const { return !ended && (killed || (started && !waiting)); }
    };

    struct Buffer {
        std::vector<std::byte> bytes;
        os::PROCESS sender = 0;
    };

    // Unwinds the stack of a killed process.
    struct Killed {};

    void Reschedule();
    os::PROCESS NextToRun() const;
    void RunProcess(os::PROCESS id);
    void PassTurnTo(os::PROCESS id);
    void AwaitTurn(os::PROCESS id);
    void Yield();

    std::map<os::PROCESS, Process> m_processes;
    std::map<os::SIGNAL*, Buffer> m_signals;
    std::mutex m_turn_mutex;
    std::condition_variable m_turn;
    os::PROCESS m_running = kHostProcess;
    std::exception_ptr m_escaped;  // from a process's body, to be thrown in the host's
};

}  // namespace nandgang::sim
