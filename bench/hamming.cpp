// Runs one Hamming code over sector data, for callgrind to count the instructions inside Encode.
//
//     bench_hamming         lists the codes
//     bench_hamming CODE    runs that one, and prints the number of data bytes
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

namespace nandgang::bench {
namespace {

constexpr std::size_t kDataBytes = std::size_t{2048} * 528;  // whole blocks for every code

volatile u8 g_sink;

template <std::size_t kBlockBytes, auto kCode, auto... kArguments>
[[gnu::noinline]] void Encode(ConstBytes data) {
    for (; !data.empty(); data = data.subspan(kBlockBytes)) g_sink = kCode(data.first<kBlockBytes>(), kArguments...)[0];
}

struct Code {
    const char* name;
    void (*encode)(ConstBytes data);
};

constexpr std::array kCodes{
    Code{"EccGen3", Encode<512, EccGen3, true>},
    Code{"make_ecc_512", Encode<512, make_ecc_512>},
    Code{"make_ecc_512byte", Encode<512, make_ecc_512byte>},
    Code{"Hamming6B512W", Encode<512, Hamming6B512W, ByteOrder::Big>},
    Code{"EccGen_IMI6B", Encode<512, EccGen_IMI6B>},
    Code{"GetSAMECC", Encode<512, GetSAMECC, 1U>},
    Code{"GetECCVal", Encode<512, GetECCVal>},
    Code{"Make4BYTEECC", Encode<512, Make4BYTEECC>},
    Code{"Make3BYTEECC", Encode<256, Make3BYTEECC>},
    Code{"Calculate_ecc_for_256B", Encode<256, Calculate_ecc_for_256B>},
    Code{"fnCalECCFor256Byte", Encode<256, fnCalECCFor256Byte>},
    Code{"make_ecc_256_ECC2", Encode<256, make_ecc_256_ECC2>},
    Code{"WspChunkEcc", Encode<256, WspChunkEcc>},
    Code{"mphalnand_ECCCalculate", Encode<kIceraChunkBytes, mphalnand_ECCCalculate>},
    Code{"MakeSTMEcc", Encode<kFsmcMainBytes, MakeSTMEcc>},
};

int Run(std::string_view name) {
    const auto* code = std::ranges::find(kCodes, name, &Code::name);
    if (code == kCodes.end()) return 2;
    std::vector<u8> data(kDataBytes);
    std::minstd_rand random;
    for (u8& byte : data) byte = static_cast<u8>(random() >> 8);
    code->encode(data);
    std::printf("%zu\n", data.size());
    return 0;
}

}  // namespace
}  // namespace nandgang::bench

int main(int argc, char** argv) {
    if (argc > 1) return nandgang::bench::Run(argv[1]);
    for (const auto& code : nandgang::bench::kCodes) std::puts(code.name);
    return 0;
}
