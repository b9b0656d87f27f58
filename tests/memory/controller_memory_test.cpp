// Measures what each example takes of the controller's two small memories, and prints the worst figures. Those of
// the powerpc build are the controller's; with 64-bit pointers they are somewhat larger.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "cli/job_file.h"
#include "frame/LM_Phapi.h"
#include "sim/Programmer.h"
#include "support/examples.h"

namespace nandgang::test {
namespace {

constexpr std::size_t kModuleHeapBytes = 108264;

// The module and the simulator share operator new here. They are told apart by lifetime: what the simulator
// allocates during a job, such as a chip's pages and the host's log, it keeps until after the module is gone.
class HeapTrace {
public:
    static inline HeapTrace* current = nullptr;

    HeapTrace() {
        m_events.reserve(kCapacity);
        current = this;
    }
    ~HeapTrace() { current = nullptr; }

    // A size of 0 is a release. Nothing is allocated here.
    void Add(void* memory, std::size_t size) {
        if (size != 0 && m_only_releases) return;
        if (m_events.size() == kCapacity) std::abort();
        m_events.push_back({memory, size});
    }

    // For the unloading, in which the simulated OS allocates and the module only gives back.
    void FollowOnlyReleases() { m_only_releases = true; }

    std::size_t PeakOfReleased() {
        current = nullptr;
        std::vector<std::ptrdiff_t> changes(m_events.size());
        std::map<void*, std::size_t> allocated_at;
        for (std::size_t at = 0; at < m_events.size(); ++at) {
            if (m_events[at].size != 0) {
                allocated_at[m_events[at].memory] = at;
            } else if (const auto allocation = allocated_at.extract(m_events[at].memory)) {
                changes[allocation.mapped()] = std::ptrdiff_t(m_events[allocation.mapped()].size);
                changes[at] = -changes[allocation.mapped()];
            }
        }
        std::ptrdiff_t in_use = 0;
        std::ptrdiff_t peak = 0;
        for (const std::ptrdiff_t change : changes) peak = std::max(peak, in_use += change);
        return peak;
    }

private:
    static constexpr std::size_t kCapacity = 1 << 20;

    struct Event {
        void* memory;
        std::size_t size;
    };
    std::vector<Event> m_events;
    bool m_only_releases = false;
};

struct MemoryUse {
    std::size_t buffer = 0;
    std::size_t heap = 0;
};

MemoryUse Measure(const sim::Job& job) {
    sim::Programmer programmer(job);
    programmer.Insert(sim::FreshChips(job));
    programmer.SetReadLimit(ReadLimitFor(job));
    programmer.GetHost().Log().events.reserve(10000);

    HeapTrace trace;
    programmer.Initialize();
    const sim::Outcome outcome = programmer.RunDevices();
    const auto buffer = static_cast<std::size_t>(pPsElements.at(pPSCurPtrNum) - pPsElements.front());
    trace.FollowOnlyReleases();
    programmer.Unload();
    const std::size_t heap = trace.PeakOfReleased();
    EXPECT_TRUE(outcome.AllPassed());
    return {buffer, heap};
}

TEST(HeapTrace, CountsWhatIsReleasedAtItsPeak) {
    HeapTrace trace;
    void* const kept = operator new(5000);
    void* const first = operator new(100);
    operator delete(operator new(20));
    operator delete(first);
    operator delete(operator new(110));
    EXPECT_EQ(trace.PeakOfReleased(), 120U);
    operator delete(kept);
}

TEST(ControllerMemory, HoldsEveryScheme) {
    std::pair<std::size_t, std::string> worst_buffer;
    std::pair<std::size_t, std::string> worst_heap;
    for (const Example& example : SchemeExamples()) {
        SCOPED_TRACE(example.name);
        const MemoryUse use = Measure(cli::ReadJobFile(example.path));
        EXPECT_LE(use.buffer, kModuleBufferBytes);
        EXPECT_LE(use.heap, kModuleHeapBytes);
        worst_buffer = std::max(worst_buffer, {use.buffer, example.name});
        worst_heap = std::max(worst_heap, {use.heap, example.name});
    }
    std::cout << "module buffer: at most " << worst_buffer.first << " of " << kModuleBufferBytes << " bytes ("
              << worst_buffer.second << ")\nmodule heap: at most " << worst_heap.first << " of " << kModuleHeapBytes
              << " bytes (" << worst_heap.second << ")\n";
}

void* Allocate(std::size_t size) noexcept {
    size = std::max<std::size_t>(size, 1);
    void* const memory = std::malloc(size);
    if (HeapTrace::current != nullptr) HeapTrace::current->Add(memory, size);
    return memory;
}

void Release(void* memory) noexcept {
    if (HeapTrace::current != nullptr) HeapTrace::current->Add(memory, 0);
    std::free(memory);
}

}  // namespace
}  // namespace nandgang::test

// A sanitizer brings its own version of each form, so every one that is used is replaced.
void* operator new(std::size_t size) {
    void* const memory = nandgang::test::Allocate(size);
    return memory != nullptr ? memory : throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return nandgang::test::Allocate(size);
}

void operator delete(void* memory) noexcept {
    nandgang::test::Release(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    nandgang::test::Release(memory);
}

void operator delete[](void* memory) noexcept {
    nandgang::test::Release(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
    nandgang::test::Release(memory);
}
