// Runs the Hamming codes over random data: once for callgrind to count the instructions inside Encode, or timed.
//
//     bench_hamming           lists the codes, a line each: the name and the bytes of a block
//     bench_hamming CODE      runs that one over 3 MiB, and prints the number of data bytes and of blocks
//     bench_hamming --time    prints the nanoseconds that each code takes a byte, with the data in the cache
//                             (8 KiB, coded again and again) and out of it (128 MiB, coded from start to end),
//                             and for the blocks of 256 and 512 bytes the times of the word-wise code beside them
#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <random>
#include <string_view>
#include <vector>

#include "ecc/fsmc_ecc.h"
#include "ecc/hamming_3b256.h"
#include "ecc/hamming_3b512.h"
#include "ecc/hamming_6b512w.h"
#include "ecc/icera_ecc.h"
#include "ecc/mtk_ecc.h"
#include "ecc/mx31_ecc.h"
#include "ecc/remap_table_ecc.h"
#include "ecc/xsr_ecc.h"
#include "word_wise_hamming.h"

namespace nandgang::bench {
namespace {

constexpr std::size_t kCountedBytes = std::size_t{2048} * 528 * 3;  // whole blocks for every code
constexpr std::size_t kInCacheBytes = std::size_t{8} << 10;
constexpr std::size_t kOutOfCacheBytes = std::size_t{128} << 20;  // four times the last level of cache here

volatile u8 g_sink;

// Codes the blocks of `data` that fit whole.
template <std::size_t kBlockBytes, auto kCode, auto... kArguments>
[[gnu::noinline]] void Encode(ConstBytes data) {
    for (data = data.first(data.size() - data.size() % kBlockBytes); !data.empty(); data = data.subspan(kBlockBytes)) {
        g_sink = kCode(data.first<kBlockBytes>(), kArguments...)[0];
    }
}

struct Code {
    const char* name;
    std::size_t block_bytes;
    void (*encode)(ConstBytes data);
};

template <std::size_t kBlockBytes, auto kCode, auto... kArguments>
constexpr Code CodeOf(const char* name) {
    return {name, kBlockBytes, Encode<kBlockBytes, kCode, kArguments...>};
}

constexpr std::array kCodes{
    CodeOf<512, EccGen3, true>("EccGen3"),
    CodeOf<512, make_ecc_512>("make_ecc_512"),
    CodeOf<512, make_ecc_512byte>("make_ecc_512byte"),
    CodeOf<512, Hamming6B512W, ByteOrder::Big>("Hamming6B512W"),
    CodeOf<512, EccCalculator>("EccCalculator"),
    CodeOf<512, EccGen_IMI6B>("EccGen_IMI6B"),
    CodeOf<512, GetSAMECC, 1U>("GetSAMECC"),
    CodeOf<512, GetECCVal>("GetECCVal"),
    CodeOf<512, Make4BYTEECC>("Make4BYTEECC"),
    CodeOf<256, Make3BYTEECC>("Make3BYTEECC"),
    CodeOf<256, Calculate_ecc_for_256B>("Calculate_ecc_for_256B"),
    CodeOf<256, fnCalECCFor256Byte>("fnCalECCFor256Byte"),
    CodeOf<256, make_ecc_256_ECC2>("make_ecc_256_ECC2"),
    CodeOf<256, WspChunkEcc>("WspChunkEcc"),
    CodeOf<256, static_cast<EccCode<3> (*)(EccBlock<256>)>(GenerateEcc)>("GenerateEcc_256"),
    CodeOf<128, static_cast<EccCode<4> (*)(EccBlock<128>)>(tools_calculate_ecc)>("tools_calculate_ecc_128"),
    CodeOf<8, static_cast<EccCode<3> (*)(EccBlock<8>)>(GenerateEcc)>("GenerateEcc_8"),
    CodeOf<8, make_ecc_8_ECC2>("make_ecc_8_ECC2"),
    CodeOf<4, static_cast<EccCode<4> (*)(EccBlock<4>)>(tools_calculate_ecc)>("tools_calculate_ecc_4"),
    CodeOf<4, Make2BYTEECC>("Make2BYTEECC"),
    CodeOf<3, make_ecc_3byte>("make_ecc_3byte"),
    CodeOf<kIceraChunkBytes, mphalnand_ECCCalculate>("mphalnand_ECCCalculate"),
    CodeOf<kFsmcMainBytes, MakeSTMEcc>("MakeSTMEcc"),
};

// Not counted: the yardsticks of the time.
constexpr std::array kWordWise{
    CodeOf<256, WordWiseHamming<256>>("word-wise 256"),
    CodeOf<512, WordWiseHamming<512>>("word-wise 512"),
};

std::vector<u8> RandomData(std::size_t bytes) {
    std::vector<u8> data(bytes);
    std::minstd_rand random;
    for (u8& byte : data) byte = static_cast<u8>(random() >> 8);
    return data;
}

// The best of a few tries, for the machine may be busy with other work.
double NanosecondsPerByte(const Code& code, ConstBytes data, u32 passes) {
    using Clock = std::chrono::steady_clock;
    constexpr int kTries = 7;
    double best = 1e30;
    for (int trial = 0; trial < kTries; ++trial) {
        const Clock::time_point start = Clock::now();
        for (u32 pass = 0; pass < passes; ++pass) code.encode(data);
        best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - start).count());
    }
    return best / (static_cast<double>(passes) * static_cast<double>(data.size() - data.size() % code.block_bytes));
}

struct Times {
    double in_cache;
    double out_of_cache;
};

Times TimesOf(const Code& code, ConstBytes spread) {
    return {NanosecondsPerByte(code, spread.first(kInCacheBytes), 2000), NanosecondsPerByte(code, spread, 1)};
}

// The yardstick has to give the bytes of the code that it stands beside.
bool WordWiseCodeAgrees(ConstBytes data) {
    if constexpr (std::endian::native != std::endian::little) return true;
    for (; data.size() >= 256; data = data.subspan(256)) {
        if (WordWiseHamming<256>(data.first<256>()) != Calculate_ecc_for_256B(data.first<256>())) return false;
    }
    return true;
}

int Time() {
    const std::vector<u8> spread = RandomData(kOutOfCacheBytes);
    if (!WordWiseCodeAgrees(ConstBytes(spread).first(kCountedBytes))) {
        std::fprintf(stderr, "the word-wise code disagrees with Calculate_ecc_for_256B\n");
        return 1;
    }
    std::printf("%-26s %10s %12s %20s\n", "ns/byte", "in cache", "out of cache", "times the word-wise");
    for (const Code& code : kWordWise) {
        const Times times = TimesOf(code, spread);
        std::printf("%-26s %10.3f %12.3f\n", code.name, times.in_cache, times.out_of_cache);
    }
    for (const Code& code : kCodes) {
        const Times times = TimesOf(code, spread);
        std::printf("%-26s %10.3f %12.3f", code.name, times.in_cache, times.out_of_cache);
        const auto* yardstick = std::ranges::find(kWordWise, code.block_bytes, &Code::block_bytes);
        if (yardstick != kWordWise.end()) {
            // Timed again beside the code, so that both see the same load.
            const Times word_wise = TimesOf(*yardstick, spread);
            std::printf(" %9.2f %10.2f", times.in_cache / word_wise.in_cache,
                        times.out_of_cache / word_wise.out_of_cache);
        }
        std::printf("\n");
    }
    return 0;
}

int Count(std::string_view name) {
    const auto* code = std::ranges::find(kCodes, name, &Code::name);
    if (code == kCodes.end()) return 2;
    const std::vector<u8> data = RandomData(kCountedBytes);
    code->encode(data);
    std::printf("%zu %zu\n", data.size(), data.size() / code->block_bytes);
    return 0;
}

}  // namespace
}  // namespace nandgang::bench

int main(int argc, char** argv) {
    using namespace nandgang::bench;
    if (argc > 1) return std::string_view(argv[1]) == "--time" ? Time() : Count(argv[1]);
    for (const Code& code : kCodes) std::printf("%s %zu\n", code.name, code.block_bytes);
    return 0;
}
