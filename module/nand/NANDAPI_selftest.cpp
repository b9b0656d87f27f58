// The self-tests of the accelerated FPGA's registers and block RAM.
#include "frame/HostArray.h"
#include "nand/NANDAPI.h"
#include "platform/os.h"

namespace nandgang {
namespace {

// Writes changing patterns to the registers and the block RAM, reads them back and reports a
// failure by its code. The register test runs first, puts the old contents back and then starts
// the RAM test. That one counts through both RAMs and, if this passes, goes on to patterns which
// also cover the address block. Both RAM tests share one host buffer and the same write-then-check
// step, and the RAM is left filled with zeros.
constexpr u32 kRounds = 1000;
constexpr std::size_t kTestedRegisters = 7;
constexpr std::size_t kPassesPerRound = 4;

constexpr std::array<u32, 8> kRamPatterns{0x12345678, 0x00000000, 0xFFFFFFFF, 0x55555555,
                                          0xAAAAAAAA, 0x55AA55AA, 0x00FF00FF, 0xFF00FF00};

// The number appears in the error text and tells both the test and the area. Good must stay 0,
// because callers test the code as a truth value.
enum RamFailure : u32 {
    kRamGood = 0,
    kCountInFirstRam = 1,
    kCountInSecondRam = 2,
    kPatternInFirstRam = 50,
    kPatternInAddressBlock = 51,
    kPatternInSecondRam = 52,
};

// Test words go to the RAM as they lie in memory: any byte order tests it equally well.
struct RamArea {
    volatile u32* ram;
    std::span<const u32> words;
    RamFailure failure;

    ConstBytes Contents() const { return {reinterpret_cast<const u8*>(words.data()), words.size_bytes()}; }
};

// All are written before any is read, so that areas which overlap show. An area with no words is left alone.
u32 WriteAndCheck(std::initializer_list<RamArea> areas) {
    for (const RamArea& area : areas) {
        if (!area.words.empty()) hw::WriteRam(area.ram, area.Contents());
    }
    for (const RamArea& area : areas) {
        // The first area in the list that differs decides the code, even if later ones differ too.
        if (!area.words.empty() && !hw::RamHolds(area.ram, area.Contents())) return area.failure;
    }
    return kRamGood;
}

void FillWithMultiples(std::span<u32, fpga::kBramWords> words, u32 factor) {
    u32 multiple = 0;
    // Each word gets the multiple before it is raised: factor 3 gives 0, 3, 6, and factor 0 clears
    // the span.
    for (u32& word : words) word = std::exchange(multiple, multiple + factor);
}

// Relies on unsigned wrap-around. From state 0 the first result is 1013904223.
u32 NextRandom(u32 state) {
    return state * 1664525 + 1013904223;
}

}  // namespace

void NANDHardwareAPI::FPGARegisterTest() {
    os::dbgprintf("FPGARegisterTest\n");
    const std::array<volatile u16*, kTestedRegisters> registers{m_pCompareValue,   m_DUT_DATA_REG[0], m_DUT_DATA_REG[1],
                                                                m_DUT_DATA_REG[2], m_DUT_DATA_REG[3], m_DUT_MASK_REG,
                                                                m_PIN_CFG2_REG};

    std::array<u16, kTestedRegisters> saved{};
    std::ranges::transform(registers, saved.begin(), [](volatile u16* reg) { return hw::Read16(reg); });
    const u32 failure = TestRegisters(registers);
    // The old values go back before a failure is reported, so the registers keep their settings
    // either way.
    for (std::size_t i = 0; i < registers.size(); ++i) hw::Write16(registers[i], saved[i]);

    if (failure != 0) Fail(ERR_INTERNAL, Message("FPGARegisterTest failed - code %u\n", failure).Text());
    FPGATest_BRAM();
}

// Answers with the place, counted from 1, of the register that failed last; 0 when none did.
u32 NANDHardwareAPI::TestRegisters(std::span<volatile u16* const> registers) {
    u32 failure = 0;
    for (u32 round = 0; round < kRounds; ++round) {
        for (std::size_t pass = 0; pass < kPassesPerRound; ++pass) {
            // The pattern moves on by one register with each pass. The highest index is 3 + 6 = 9,
            // so m_TestPatterns needs at least ten entries.
            for (u32 i = 0; i < registers.size(); ++i) hw::Write16(registers[i], m_TestPatterns[pass + i]);
            for (u32 i = 0; i < registers.size(); ++i) {
                // Only the low byte of this register takes part in the comparison.
                const u32 bits = registers[i] == m_PIN_CFG2_REG ? 0xFF : 0xFFFF;
                if (((hw::Read16(registers[i]) ^ m_TestPatterns[pass + i]) & bits) != 0) failure = i + 1;
            }
        }
        // The patterns are a member and are not set back, so the next test starts 1000 higher,
        // modulo 65536.
        for (u16& pattern : m_TestPatterns) ++pattern;
    }
    return failure;
}

void NANDHardwareAPI::FPGATest_BRAM() {
    os::dbgprintf("FPGATest_BRAM\n");
    HostArray<u32> memory(*m_pFlashProgAPI, kRamTestWords, 0, kNoHostMemory, {ERR_CONFIG, "NANDAPI"});
    const RamTestWords words(memory);

    u32 failure = TestRamByCounting(words);
    if (failure == kRamGood) failure = TestRamByPatterns(words);

    // Clears the RAM before the failure is reported, so no test words stay behind in either case.
    std::ranges::fill(words, 0);
    WriteAllRam(words);
    if (failure != kRamGood) Fail(ERR_INTERNAL, Message("FPGATest_BRAM failed - code %u", failure).Text());
}

u32 NANDHardwareAPI::TestRamByCounting(RamTestWords words) {
    auto first = words.first<fpga::kBramWords>();
    auto second = words.last<fpga::kBramWords>();
    // Round 0 thus puts zeros into the first RAM and multiples of 1 into the second; round 1 puts
    // multiples of 1 into the first and of 2 into the second.
    FillWithMultiples(second, 0);
    for (u32 round = 0; round < kRounds; ++round) {
        // The first RAM gets what the second held in the round before.
        std::swap(first, second);
        FillWithMultiples(second, round + 1);
        const u32 failure = WriteAndCheck(
            {{m_SM_BRAM, first, kCountInFirstRam}, {m_SM_BRAM2, second.first(SecondRamWords()), kCountInSecondRam}});
        if (failure != kRamGood) return failure;
    }
    return kRamGood;
}

u32 NANDHardwareAPI::TestRamByPatterns(RamTestWords words) {
    std::array<u32, kRamPatterns.size()> patterns = kRamPatterns;
    u32 random = 0;
    for (u32 round = 0; round < kRounds; ++round) {
        std::ranges::copy(patterns, words.begin());
        // Doubles the filled part each time, from 8 words to 16 to 32. The buffer must hold 8
        // times a power of two, or the last copy would run over its end.
        for (std::size_t filled = patterns.size(); filled < words.size(); filled *= 2) {
            std::ranges::copy(words.first(filled), words.subspan(filled).begin());
        }
        if (const u32 failure = WriteAllRam(words)) return failure;
        random = NextRandom(random);
        // Round 0 uses the patterns as listed. In round 1 each has grown by 1013904223, so the
        // zero pattern becomes that number.
        for (u32& pattern : patterns) pattern += random;
    }
    return kRamGood;
}

u32 NANDHardwareAPI::WriteAllRam(RamTestWords words) {
    return WriteAndCheck({{m_SM_BRAM, words.first(fpga::kBramWords), kPatternInFirstRam},
                          {m_SM_ADDR_BLOCK, words.first(fpga::kAddrBlockWords), kPatternInAddressBlock},
                          {m_SM_BRAM2, words.last(SecondRamWords()), kPatternInSecondRam}});
}

}  // namespace nandgang
