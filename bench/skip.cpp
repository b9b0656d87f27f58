// What skipping bad blocks costs a block as the device grows: every block of the device is placed once, as a
// skip scheme places the image, with one block in fifty bad.
//
//     bench_skip            lists the device sizes, in blocks
//     bench_skip BLOCKS     places the blocks of a device of that size, for callgrind to count the instructions
//                           inside Place, and prints the number of blocks
//     bench_skip --time     prints the nanoseconds that a block takes, for each size
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "bbm/BadBlockList.h"
#include "sim/Programmer.h"

namespace nandgang::bench {
namespace {

constexpr std::array<u32, 6> kDeviceBlocks{1024, 2048, 4096, 8192, 16384, 32768};
constexpr u32 kBadInEvery = 50;

volatile u32 g_sink;

BadBlockList BadBlocksOf(FlashProgAPI& host, u32 device_blocks) {
    BadBlockList list(host, device_blocks / kBadInEvery);
    std::minstd_rand random(device_blocks);
    while (list.Count() < device_blocks / kBadInEvery) {
        const u32 block = static_cast<u32>(random() % device_blocks);
        if (!list.Contains(block)) list.Add(block);
    }
    return list;
}

[[gnu::noinline]] void Place(const BadBlockList& list, u32 device_blocks) {
    for (u32 block = 0; block < device_blocks; ++block) g_sink = list.Skip(block);
}

int Count(u32 device_blocks) {
    sim::Programmer programmer{sim::Job{}};
    const BadBlockList list = BadBlocksOf(programmer.GetHost(), device_blocks);
    Place(list, device_blocks);
    std::printf("%u\n", device_blocks);
    return 0;
}

// The best of a few tries, for the machine may be busy with other work.
int Time() {
    using Clock = std::chrono::steady_clock;
    sim::Programmer programmer{sim::Job{}};
    std::printf("%-8s %9s\n", "blocks", "ns/block");
    for (u32 device_blocks : kDeviceBlocks) {
        const BadBlockList list = BadBlocksOf(programmer.GetHost(), device_blocks);
        const u32 passes = 4 * kDeviceBlocks.back() / device_blocks;
        double best = 1e30;
        for (int trial = 0; trial < 7; ++trial) {
            const Clock::time_point start = Clock::now();
            for (u32 pass = 0; pass < passes; ++pass) Place(list, device_blocks);
            best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - start).count());
        }
        std::printf("%-8u %9.1f\n", device_blocks, best / (static_cast<double>(passes) * device_blocks));
    }
    return 0;
}

}  // namespace
}  // namespace nandgang::bench

int main(int argc, char** argv) {
    using namespace nandgang::bench;
    if (argc > 1)
        return std::string(argv[1]) == "--time" ? Time() : Count(static_cast<nandgang::u32>(std::stoul(argv[1])));
    for (nandgang::u32 blocks : kDeviceBlocks) std::printf("%u\n", blocks);
    return 0;
}
