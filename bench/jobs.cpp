// What whole jobs cost on four sockets: memory, register accesses, allocations and processor time. Each figure
// is shown beside its limit, and the exit status is 1 when one is over it.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <climits>
#include <cstring>

#include "allocation_count.h"
#include "frame/report.h"
#include "sim/Programmer.h"

namespace nandgang::bench {
namespace {

using sim::Operation;

constexpr u32 kFullBlocks = 2008;  // all but the 40 that may be bad
constexpr u32 kSmallBlocks = 10;
constexpr sim::Geometry kDevice;
constexpr double kMiB = 1 << 20;

bool g_all_within_limits = true;

rusage Usage() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage;
}

double UserSeconds() {
    const timeval time = Usage().ru_utime;
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

struct Figure {
    const char* unit;
    double value;
    double limit;
};

void Report(benchmark::State& state, bool job_passed, std::initializer_list<Figure> figures) {
    Message label;
    for (const Figure& figure : figures) {
        const bool within = figure.value <= figure.limit;
        label.Append("%.2f %s (%s %.2f)  ", figure.value, figure.unit, within ? "limit" : "OVER THE LIMIT OF",
                     figure.limit);
        g_all_within_limits = g_all_within_limits && within;
    }
    state.SetLabel(label.Text());
    if (job_passed) return;
    state.SkipWithError("the job failed");
    g_all_within_limits = false;
}

// A programmer with fresh devices, and an image of that many full blocks.
struct Bench : sim::Programmer {
    Bench(u32 blocks, bool engine) : Bench(JobOf(blocks, engine)) {}

private:
    explicit Bench(const sim::Job& job) : Programmer(job) { Insert(sim::FreshChips(job)); }

    static sim::Job JobOf(u32 blocks, bool engine) {
        return {.image = {.pattern_blocks = blocks},
                .engine = engine,
                .settings = {{sim::kSchemeSetting, 1U}},
                .sockets = {{1, {7}}, {2, {100, 2047}}, {3}, {4, {1, 2, 900}}}};
    }
};

// The process's peak never falls, so these run first, the smaller job before the larger.
void PeakMemory(benchmark::State& state, u32 blocks) {
    for ([[maybe_unused]] auto once : state) {
        Bench bench(blocks, true);
        const bool passed = bench.RunJob().AllPassed();
        double written = 0;
        for (const auto& chip : bench.GetChips()) written += static_cast<double>(chip->WrittenBytes()) / kMiB;
        const double limit = blocks == kSmallBlocks ? 150 : 1.15 * written + 128;
        Report(state, passed, {{"MiB", static_cast<double>(Usage().ru_maxrss) * 1024 / kMiB, limit}});
    }
}

// The pages are programmed once beforehand, so that the simulated chips have no more memory to get.
void PerPage(benchmark::State& state, Operation operation, bool engine, double accesses_of_the_data) {
    Bench bench(kFullBlocks, engine);
    const bool ready = bench.Initialize() && bench.PowerUp() && bench.Run(Operation::Program) == ALG_PASS;
    const auto accesses = [&bench] { return bench.GetBoard().GetFpga().Accesses(); };
    const auto allocations = [&bench] { return HeapAllocations() + bench.GetHost().Memory().Requests(); };
    const auto per_page = [](u64 count) {
        return static_cast<double>(count) / (kFullBlocks * kDevice.pages_per_block);
    };

    for ([[maybe_unused]] auto once : state) {
        const u64 accesses_before = accesses();
        const u64 allocations_before = allocations();
        const bool ran = bench.Run(operation) == ALG_PASS;
        const double allocated = per_page(allocations() - allocations_before);
        Report(state, ready && ran && bench.GetOutcome().AllPassed(),
               {{"accesses", per_page(accesses() - accesses_before), 1.10 * accesses_of_the_data},
                {"allocations", allocated, 0.01}});
    }
}

// The least that a job can do: copy the image to four devices, and compare each with it twice.
double BaselineSeconds() {
    const std::size_t bytes = std::size_t{kFullBlocks} * kDevice.BlockBytes();
    const std::vector<u8> image(bytes, 0x5A);
    PerDut<std::vector<u8>> devices;
    for (std::vector<u8>& device : devices) device.resize(bytes);

    const double start = UserSeconds();
    for (std::vector<u8>& device : devices) {
        std::memcpy(device.data(), image.data(), bytes);
        for (int pass = 0; pass < 2; ++pass) {
            benchmark::ClobberMemory();
            benchmark::DoNotOptimize(std::memcmp(device.data(), image.data(), bytes));
        }
    }
    return UserSeconds() - start;
}

// Under a hypervisor the first touch of a page is charged as user time, and dwarfs the work. So the heap keeps
// what the baseline has touched before its clock starts, and the job then runs in the same memory.
void KeepFreedMemory() {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
}

void JobTime(benchmark::State& state, bool engine, double limit) {
    KeepFreedMemory();
    const double baseline = BaselineSeconds();
    for ([[maybe_unused]] auto once : state) {
        const double start = UserSeconds();
        const bool passed = Bench(kFullBlocks, engine).RunJob().AllPassed();
        const double seconds = UserSeconds() - start;
        state.counters["user_s"] = seconds;
        state.counters["baseline_s"] = baseline;
        Report(state, passed, {{"times the baseline", seconds / baseline, limit}});
    }
}

void Once(benchmark::internal::Benchmark* run) {
    run->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(PeakMemory, small_image, kSmallBlocks)->Apply(Once);
BENCHMARK_CAPTURE(PeakMemory, full_image, kFullBlocks)->Apply(Once);
BENCHMARK_CAPTURE(PerPage, program_engine, Operation::Program, true, kDevice.PageBytes() / 4)->Apply(Once);
BENCHMARK_CAPTURE(PerPage, verify_engine, Operation::Verify, true, kDevice.PageBytes() / 4)->Apply(Once);
BENCHMARK_CAPTURE(PerPage, program_cycles, Operation::Program, false, kDevice.PageBytes())->Apply(Once);
BENCHMARK_CAPTURE(PerPage, verify_cycles, Operation::Verify, false, 2 * kDevice.PageBytes())->Apply(Once);
BENCHMARK_CAPTURE(JobTime, engine, true, 5)->Apply(Once);
BENCHMARK_CAPTURE(JobTime, cycles, false, 30)->Apply(Once);

}  // namespace
}  // namespace nandgang::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return nandgang::bench::g_all_within_limits ? 0 : 1;
}
