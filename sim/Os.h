// The simulated operating system: the loader and start code, processes with signals, and the debug channel.
// The caller is the host's process. Only one process runs at a time and the host's comes last, so every call
// here returns with all the others waiting, and a run is the same every time.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "frame/QXAlgorithm.h"
#include "platform/os.h"

namespace nandgang::sim {

class Scheduler;

class Os {
public:
    using DebugSink = std::function<void(std::string_view text)>;
    using AlgorithmFactory = std::function<QXAlgorithm*()>;

    // The module's OS calls reach the Os that was last constructed or loaded. Without a sink, debug text is dropped.
    explicit Os(DebugSink debug_sink = {});
    ~Os();
    Os(const Os&) = delete;
    Os& operator=(const Os&) = delete;

    // Runs the start code, which leaves the module waiting for Connect. `create` stands in for the device
    // file's AlgoCreate. The module's data exists once, so loading it twice at a time is a std::logic_error.
    void Load(AlgorithmFactory create = {});

    // Hands the module the host interface. Null if it has no algorithm object to answer with.
    QXAlgorithm* Connect(ProgAPI& host);

    // Asks the module to destroy its algorithm object. False if it does not answer.
    bool DestroyAlgorithm();

    // Ends the module's processes, if it is loaded. The destructor does so too.
    void Unload();

    bool IsLoaded() const;
    os::PROCESS MainProcess() const { return m_main_process; }

    // The time asked of os::delay, which takes none.
    u64 DelayedMilliseconds() const { return m_delayed_milliseconds; }

    // Signals that were allocated and not yet freed.
    std::size_t SignalsInUse() const;

    // Starts a further process, and runs it until it waits.
    os::PROCESS Spawn(std::function<void()> body);

private:
    friend struct OsCalls;

    void TakeCalls();
    void RunStartCode(const os::ProcessDescriptor& descriptor);

    // Sends a request to the algorithm process and gives its answer, or null.
    os::SIGNAL* Ask(os::SIGNAL* request);

    DebugSink m_debug_sink;
    AlgorithmFactory m_create;
    std::unique_ptr<Scheduler> m_scheduler;
    os::PROCESS m_main_process = 0;
    u64 m_delayed_milliseconds = 0;
};

}  // namespace nandgang::sim
