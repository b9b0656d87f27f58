/*
 * Runs the module as processes of a Scheduler and routes its OS calls there. Load starts a main
 * process, whose start code creates the algorithm process and then waits for the signal that ends
 * the module. Connect and DestroyAlgorithm both go through Ask, which sends that process a request
 * and waits for the answer. The free functions at the end serve whichever Os is last in
 * `instances`, so an Os moves itself there before it lets the module run.
 */
#include "sim/Os.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

#include "frame/lm_alg.h"
#include "sim/Scheduler.h"
#include "start/main.h"

namespace nandgang::sim {
namespace {

constexpr u8 kMainPriority = 20;
constexpr u8 kSpawnedPriority = 16;

// Every Os there is. The last one takes the module's calls.
std::vector<Os*> instances;

// An error report that no operation of the host's stands behind ends only the process that made it.
void RunModuleProcess(const char* name, void (*entry)()) {
    try {
        entry();
    } catch (const ProgException& error) {
        os::dbgprintf("Process %s ended by error %u\n", name, error.code);
    }
}

}  // namespace

// What the free functions of platform/os.h need of the Os that takes the calls.
struct OsCalls {
    static Scheduler& Processes() {
        if (instances.empty()) throw std::logic_error("an OS call without a simulated OS");
        return *instances.back()->m_scheduler;
    }

    static const Os::DebugSink* DebugSink() {
        return instances.empty() || !instances.back()->m_debug_sink ? nullptr : &instances.back()->m_debug_sink;
    }

    static void Delay(u32 milliseconds) {
        if (!instances.empty()) instances.back()->m_delayed_milliseconds += milliseconds;
    }

    static QXAlgorithm* Create() { return instances.back()->m_create(); }
};

Os::Os(DebugSink debug_sink) : m_debug_sink(std::move(debug_sink)), m_scheduler(std::make_unique<Scheduler>()) {
    instances.push_back(this);
}

// Unload sends through the scheduler, so it has to come before the reset.
Os::~Os() {
    Unload();
    m_scheduler.reset();
    std::erase(instances, this);
}

void Os::Load(AlgorithmFactory create) {
    // Looks at every Os, not just this one, because they all share the module's data.
    if (std::ranges::any_of(instances, &Os::IsLoaded)) throw std::logic_error("the module is already loaded");
    TakeCalls();

    os::ProcessDescriptor descriptor = zzlm_alg_mainpdb;
    m_create = std::move(create);
    // The entry is a plain function pointer, so the lambda can capture nothing. It finds the
    // factory through the last Os, in m_create. Only the copy of the descriptor changes.
    if (m_create) descriptor.entry = [] { LmAlgInit(OsCalls::Create); };

    // The id is stored before the process starts, since RunStartCode sets it back to 0 when it
    // ends.
    m_main_process = m_scheduler->Create(kMainPriority, [this, descriptor] { RunStartCode(descriptor); });
    m_scheduler->Start(m_main_process);
}

void Os::TakeCalls() {
    std::erase(instances, this);
    instances.push_back(this);
}

void Os::RunStartCode(const os::ProcessDescriptor& descriptor) {
    const os::PROCESS process =
        m_scheduler->Create(descriptor.priority, [descriptor] { RunModuleProcess(descriptor.name, descriptor.entry); });
    *descriptor.id = process;
    // The initialisers run between creation and start, so the process finds its id stored and the
    // module's globals set up.
    RunModuleInitialisers();
    m_scheduler->Start(process);

    // Signals with other numbers are freed and otherwise ignored.
    for (bool ending = false; !ending;) {
        os::SIGNAL* signal = m_scheduler->Receive(os::kAnySignal);
        ending = signal->number == os::kEndModuleSignal;
        m_scheduler->Free(signal);
    }
    m_scheduler->Kill(process);
    m_main_process = 0;
}

// Takes over the request in either case: it is freed when no module is loaded, and sent otherwise.
os::SIGNAL* Os::Ask(os::SIGNAL* request) {
    if (!IsLoaded()) {
        m_scheduler->Free(request);
        return nullptr;
    }
    // An answer carries its request's number. The number is copied here, as the request is no
    // longer ours once sent. The leading 1 is the count of numbers that follow.
    const os::SIGSELECT selection[] = {1, request->number};
    TakeCalls();
    m_scheduler->Send(request, lm_alg_main_);
    return m_scheduler->Receive(selection);
}

QXAlgorithm* Os::Connect(ProgAPI& host) {
    auto* request =
        static_cast<HostInterfaceSignal*>(m_scheduler->Allocate(sizeof(HostInterfaceSignal), kHandOverSignal));
    request->api = &host;
    os::SIGNAL* reply = Ask(request);
    if (reply == nullptr) return nullptr;
    // Read before the signal that holds it is freed.
    QXAlgorithm* const algorithm = static_cast<AlgorithmSignal*>(reply)->algorithm;
    m_scheduler->Free(reply);
    return algorithm;
}

bool Os::DestroyAlgorithm() {
    os::SIGNAL* reply = Ask(m_scheduler->Allocate(sizeof(os::SIGNAL), kDestroySignal));
    if (reply == nullptr) return false;
    m_scheduler->Free(reply);
    return true;
}

void Os::Unload() {
    if (!IsLoaded()) return;
    TakeCalls();
    // The main process does the rest: it kills the algorithm process and zeroes m_main_process,
    // after which IsLoaded is false and a second Unload does nothing.
    m_scheduler->Send(m_scheduler->Allocate(sizeof(os::SIGNAL), os::kEndModuleSignal), m_main_process);
}

bool Os::IsLoaded() const {
    return m_main_process != 0;
}

std::size_t Os::SignalsInUse() const {
    return m_scheduler->SignalsInUse();
}

os::PROCESS Os::Spawn(std::function<void()> body) {
    const os::PROCESS process = m_scheduler->Create(kSpawnedPriority, std::move(body));
    m_scheduler->Start(process);
    return process;
}

}  // namespace nandgang::sim

namespace nandgang::os {

using sim::OsCalls;

SIGNAL* alloc(std::size_t size, SIGSELECT number) {
    return OsCalls::Processes().Allocate(size, number);
}

SIGNAL* receive(const SIGSELECT* selection) {
    SIGNAL* const signal = OsCalls::Processes().Receive(selection);
    if (signal == nullptr) throw std::logic_error("the host waits for a signal that nobody will send");
    return signal;
}

PROCESS sender(SIGNAL** signal) {
    return OsCalls::Processes().SenderOf(*signal);
}

void send(SIGNAL** signal, PROCESS addressee) {
    // The caller's pointer is nulled as the signal is handed over, so it cannot be used or freed
    // again through it.
    OsCalls::Processes().Send(std::exchange(*signal, nullptr), addressee);
}

void free_buf(SIGNAL** signal) {
    OsCalls::Processes().Free(std::exchange(*signal, nullptr));
}

PROCESS current_process() {
    return OsCalls::Processes().Current();
}

void stop(PROCESS process) {
    OsCalls::Processes().Stop(process);
}

void dbgprintf(const char* format, ...) {
    const sim::Os::DebugSink* sink = OsCalls::DebugSink();
    if (sink == nullptr) return;

    std::array<char, 1024> text;
    std::va_list arguments;
    va_start(arguments, format);
    // Text beyond 1023 characters is cut off.
    std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    (*sink)(text.data());
}

void delay(u32 milliseconds) {
    OsCalls::Delay(milliseconds);
}

}  // namespace nandgang::os
