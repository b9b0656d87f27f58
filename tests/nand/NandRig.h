// The fixture for the tests of StdNand: a small device whose records a test may change, four chips, and a scheme
// of the test's own. Chips go by DUT index. Misuse of a chip and leaked memory fail the test by themselves.
#pragma once

#include <gmock/gmock.h>

#include "bbm/BBMgr_Skip.h"
#include "bbm/pages.h"
#include "bbm/registry.h"
#include "sim/Programmer.h"
#include "support/SamePage.h"
#include "support/scheme_ids.h"

namespace nandgang::test {

using sim::Fault;
using sim::Operation;
using Op = AlgorithmTypes;
using Buffer = std::vector<u8>;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// Blocks, pages per block, main and spare bytes, bus bits, bad blocks allowed.
inline constexpr sim::Geometry kTinyDevice{16, 8, 1024, 32, 8, 4};
inline constexpr sim::Geometry kTinyDevice16{16, 8, 2048, 64, 16, 4};
inline constexpr sim::Geometry kTinySmallPage{16, 8, 512, 16, 8, 4};
inline constexpr sim::Geometry kTinySmallPage16{16, 8, 512, 16, 16, 4};
inline constexpr u32 kPatternBlocks = 4;

enum class Path { Cycles, Engine };
void PrintTo(Path path, std::ostream* out);

class OnBothPaths : public testing::TestWithParam<Path> {};

#define RUN_ON_BOTH_PATHS(suite) \
    using suite = OnBothPaths;   \
    INSTANTIATE_TEST_SUITE_P(, suite, testing::Values(Path::Cycles, Path::Engine), testing::PrintToStringParamName())

// Skips bad blocks, and gives each DUT the image's pages with its own index in one byte.
class TaggingScheme : public SkipScheme {
public:
    static constexpr u32 kTagOffset = 9;

    using SkipScheme::SkipScheme;
    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override;

private:
    DutPages m_pages{*this};
};

class NandRig {
public:
    // The job skips bad blocks and has kPatternBlocks of data.
    explicit NandRig(Path path = Path::Cycles, const sim::Geometry& geometry = kTinyDevice);
    ~NandRig();

    // These and the public members count until the module is loaded, which the first use of it does.
    NandRig& Set(const std::string& name, u32 value);
    NandRig& Patch(u32 block, u32 page, u32 offset, Buffer bytes);
    NandRig& BlankImagePage(u32 block, u32 page);
    NandRig& TwoDies();
    NandRig& UseStandardAdapter();

    template <typename Scheme>
    NandRig& Use(u32 id = kTestSchemeId) {
        static u32 registered_id;
        registered_id = id;
        m_query = [](BadBlockMgr::BB_SUPPORT_QUERY_E query, SchemeRecord* answer) {
            const auto construct = [](const auto* params) { return ConstructScheme<Scheme>(params, "test"); };
            return SchemeRecord{"Test", registered_id, "test", construct}.Answer(query, answer);
        };
        return Set(sim::kSchemeSetting, id);
    }

    sim::NandChip& Chip(u32 dut);
    void NewChips();
    sim::Programmer& Programmer();
    sim::Host& Host() { return Programmer().GetHost(); }

    // One device cycle, after Initialize if that is still to do. True if every socket passed.
    testing::AssertionResult Run() { return Run(job.operations); }
    testing::AssertionResult Run(const std::vector<Operation>& operations);
    testing::AssertionResult EndsInError(u32 code, const std::string& text);
    // Up to the point where single operations can run.
    void PowerUp();

    // For each DUT "pass", or the report that failed it, such as "program 1/3".
    std::vector<std::string> Verdicts();
    const std::vector<sim::FailureReport>& Failures() { return Host().Log().failures; }
    const std::vector<std::string>& Events() { return Host().Log().events; }

    Buffer Page(u32 dut, u32 block, u32 page);
    Buffer ImagePage(u32 block, u32 page);
    Buffer Filled(u8 value) const { return Buffer(device.chip.geometry.PageBytes(), value); }
    // Whether the chip's block is the image's, as it is or as TaggingScheme serves it.
    bool Holds(u32 dut, u32 block, u32 image_block, bool tagged = false);
    std::vector<u32> WrittenBlocks(u32 dut);

    sim::SimulatedDevice device;
    sim::Job job;
    const NAND_OTP_Info* otp = nullptr;
    std::vector<NandDieInfo> dies;
    bool use_8bit_marks = false;
    sim::Os::AlgorithmFactory create;  // in place of the one that takes the members above
    std::string debug;

private:
    static constexpr u32 kTestSchemeId = 0x7000;

    void Initialize();
    void CheckChips();

    BadBlockMgr::QueryBBScheme m_query = nullptr;
    sim::Chips m_chips;
    std::optional<sim::Programmer> m_programmer;
    bool m_initialized = false;
};

}  // namespace nandgang::test
