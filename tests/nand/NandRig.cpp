/*
 * Runs StdNand on simulated chips and turns what happened into results that a test can compare. A
 * test first changes the device and the job; the first call that needs the programmer then loads
 * the module with them, and later changes to the settings come too late. Initialize runs once per
 * rig, while Run may follow it for several device cycles on the same or on new chips. Verdicts,
 * pages and written blocks are read from the host and the chips afterwards, and the destructor
 * makes the final checks.
 */
#include "NandRig.h"

#include "frame/LM_Phapi.h"
#include "nand/StdNand.h"

namespace nandgang::test {

// The parameterized suites take their test names from this text, so it must stay made of letters,
// digits and underscores.
void PrintTo(Path path, std::ostream* out) {
    *out << (path == Path::Engine ? "Engine" : "Cycles");
}

ServedPage TaggingScheme::PageDataGet(u32 blk, u32 page, ImagePageInfo& info) {
    return m_pages.ServeOverlaid(ImagePage(blk, page, info),
                                 [](u32 dut, Bytes copy) { copy[kTagOffset] = static_cast<u8>(dut); });
}

NandRig::NandRig(Path path, const sim::Geometry& geometry) : device(geometry) {
    job.device = geometry;
    job.engine = path == Path::Engine;
    job.image.pattern_blocks = kPatternBlocks;
    Set(sim::kSchemeSetting, scheme::BBMgr_Skip);
}

// Without a loaded module there is nothing to unload. The memory counts are read after Unload,
// because until then the module may still rightly hold its pieces.
NandRig::~NandRig() {
    CheckChips();
    if (!m_programmer) return;
    EXPECT_TRUE(m_programmer->GetBoard().InterruptsEnabled());
    m_programmer->Unload();
    EXPECT_EQ(Host().Memory().OutstandingPieces(), 0U);
    EXPECT_EQ(pPSCurPtrNum, 0U);
}

void NandRig::CheckChips() {
    for (const auto& chip : m_chips) {
        if (chip) {
            EXPECT_THAT(chip->Misuse(), IsEmpty());
        }
    }
}

NandRig& NandRig::Set(const std::string& name, u32 value) {
    job.settings[name] = value;
    return *this;
}

NandRig& NandRig::Patch(u32 block, u32 page, u32 offset, Buffer bytes) {
    const sim::Geometry& geometry = device.chip.geometry;
    // On kTinyDevice a page has 1056 bytes and a block 8448, so block 2, page 1, offset 1024
    // becomes 2 * 8448 + 1056 + 1024 = 18976.
    job.image.patches.push_back(
        {block * geometry.BlockBytes() + page * geometry.PageBytes() + offset, std::move(bytes)});
    return *this;
}

NandRig& NandRig::BlankImagePage(u32 block, u32 page) {
    return Patch(block, page, 0, Filled(kErasedByte));
}

// The second die starts at block 3, so that the image straddles both.
NandRig& NandRig::TwoDies() {
    device.parms.FlagsC |= 1 << flags_c::kExtraDiesShift | flags_c::SUBTRACT_STARTBLK;
    device.chip.dies = {{0xDA, PIN_CE, 0, 2}, {0xDC, PIN_ADX20, 3, device.nand.DevBlocks - 1}};
    device.chip.dies_count_from_zero = true;
    for (const sim::DieSpec& die : device.chip.dies) {
        dies.push_back({die.device_id, die.chip_enable, die.first_block, die.last_block});
    }
    return *this;
}

NandRig& NandRig::UseStandardAdapter() {
    device.parms.AdapterNo = adapter::kStandard;
    device.nand.PinWE = PIN_WE_A;
    device.nand.PinRE = PIN_OE_A;
    device.nand.PinALE = PIN_ADX18;
    device.nand.PinCLE = PIN_ADX17;
    return *this;
}

sim::NandChip& NandRig::Chip(u32 dut) {
    // The first use makes all four chips from device.chip as it stands, so changes such as TwoDies
    // must come before it.
    if (!m_chips[dut]) NewChips();
    return *m_chips[dut];
}

void NandRig::NewChips() {
    // The old chips are about to be dropped, and their misuse would go unnoticed if it were not
    // checked here.
    CheckChips();
    sim::Chips chips;
    for (auto& chip : chips) chip = std::make_shared<sim::NandChip>(device.chip);
    if (m_programmer) m_programmer->Insert(chips);
    m_chips = chips;
}

sim::Programmer& NandRig::Programmer() {
    if (m_programmer) return *m_programmer;
    if (!create) {
        create = [this] {
            // The module gets pointers into the rig's own members, which must therefore stay in
            // place until it is unloaded.
            return StdNand::CreateObj(&device.parms, nullptr, device.sectors.data(), &device.nand, otp,
                                      dies.empty() ? nullptr : dies.data(), 0, 0, 0, 0, 0, use_8bit_marks);
        };
    }
    Chip(0);
    m_programmer.emplace(job, sim::ProgrammerOptions{[this](std::string_view text) { debug += text; }, create});
    m_programmer->Insert(m_chips);
    // The scheme list is cleared first, so that the test's own scheme is the one registered when
    // Initialize runs.
    if (m_query != nullptr) {
        BadBlockMgr::ClearBBSchemes();
        BadBlockMgr::AddBBScheme(m_query);
    }
    return *m_programmer;
}

void NandRig::Initialize() {
    if (!std::exchange(m_initialized, true)) Programmer().Initialize();
}

void NandRig::PowerUp() {
    Initialize();
    ASSERT_TRUE(Programmer().PowerUp());
}

testing::AssertionResult NandRig::Run(const std::vector<Operation>& operations) {
    Initialize();
    const sim::Outcome outcome = Programmer().RunDevices(operations);
    if (outcome.AllPassed()) return testing::AssertionSuccess();
    if (outcome.error) return testing::AssertionFailure() << sim::Describe(*outcome.error);
    return testing::AssertionFailure() << testing::PrintToString(Verdicts());
}

testing::AssertionResult NandRig::EndsInError(u32 code, const std::string& text) {
    const testing::AssertionResult passed = Run();
    // The error is read from the stored outcome, because the result of Run carries no more than a
    // text. Code, text and source must all match.
    const auto error = Programmer().GetOutcome().error;
    if (error && error->code == code && error->text == text && error->source == "stdnand") {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << (passed ? "the job passed" : passed.message());
}

std::vector<std::string> NandRig::Verdicts() {
    // Indexed by the operation number in the report. The empty name keeps the later ones in place,
    // and at() throws for a number past the end.
    static constexpr std::array kNames{"id", "blank", "erase", "program", "", "verify", "read", "scan"};
    const sim::Outcome outcome = Programmer().GetOutcome();
    std::vector<std::string> verdicts;
    for (u32 dut : kDuts) {
        if (const auto& report = Host().FailureOf(dut)) {
            verdicts.emplace_back(Message("%s %u/%u", kNames.at(report->op), report->Block(), report->Page()).Text());
        } else {
            verdicts.emplace_back(outcome.Passed(SocketOfDut(dut)) ? "pass" : "unfinished");
        }
    }
    return verdicts;
}

Buffer NandRig::Page(u32 dut, u32 block, u32 page) {
    const ConstBytes bytes = Chip(dut).Page(block, page);
    return {bytes.begin(), bytes.end()};
}

Buffer NandRig::ImagePage(u32 block, u32 page) {
    const sim::Geometry& geometry = device.chip.geometry;
    Buffer bytes(geometry.PageBytes());
    Host().GetImage().Copy(block * geometry.BlockBytes() + page * geometry.PageBytes(), bytes);
    return bytes;
}

bool NandRig::Holds(u32 dut, u32 block, u32 image_block, bool tagged) {
    for (u32 page = 0; page < device.nand.PagesPerBlock; ++page) {
        Buffer expected = ImagePage(image_block, page);
        if (tagged) expected[TaggingScheme::kTagOffset] = static_cast<u8>(dut);
        if (Page(dut, block, page) != expected) return false;
    }
    return true;
}

std::vector<u32> NandRig::WrittenBlocks(u32 dut) {
    std::vector<u32> blocks;
    for (const sim::PageAddress& at : Chip(dut).WrittenPages()) {
        // Comparing with the last entry is enough to drop repeats as long as the chip lists its
        // pages block by block.
        if (blocks.empty() || blocks.back() != at.block) blocks.push_back(at.block);
    }
    return blocks;
}

}  // namespace nandgang::test
