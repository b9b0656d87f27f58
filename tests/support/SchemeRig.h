// The fixture for the tests of a scheme: it runs real jobs on the simulated programmer, and answers questions
// about what they left on the chips. Sockets go by their numbers, 1 to 4; DUT 0 is socket 4.
//
//     SchemeRig rig(scheme::BBMgr_Skip, {{"BB: max allowed", 4}});
//     rig.Pattern(3).Socket(4, {1}).Socket(3, {2});
//     ASSERT_TRUE(rig.Run());
//     EXPECT_THAT(rig.Layout(4, 0, 4), ElementsAre(0, kBad, 1, 2, kErased));
//     EXPECT_THAT(rig.Read(3, 7, 0, 2048, 4), SamePage(Hex("FF FF 34 12")));
//
//     EXPECT_TRUE(SchemeRig(scheme::BBMgr_Skip, {{"Verify Level", 30}}).EndsInError(553, "Unexpected setting"));
//
// Misuse of a chip, and host memory that is not given back, fail the test by themselves. The module is loaded
// once in a process, so a rig that runs takes it from the rig before, which can still be asked about its chips.
#pragma once

#include <gmock/gmock.h>

#include "platform/bytes.h"
#include "sim/Job.h"
#include "support/SamePage.h"
#include "support/scheme_ids.h"

namespace nandgang::sim {
class Host;
class Image;
class Programmer;
struct ErrorReport;
struct FailureReport;
struct Outcome;
}  // namespace nandgang::sim

namespace nandgang::test {

using sim::Geometry;
using sim::Operation;
using ByteVector = std::vector<u8>;

// Blocks, pages per block, main and spare bytes, bus bits, bad blocks allowed.
inline constexpr Geometry kDefaultDevice{2048, 64, 2048, 64, 8, 40};
inline constexpr Geometry kLargePage16{2048, 64, 2048, 64, 16, 40};
inline constexpr Geometry kSmallPage8{4096, 32, 512, 16, 8, 70};
inline constexpr Geometry kSmallPage16{4096, 32, 512, 16, 16, 70};

constexpr Geometry WithBlocks(Geometry geometry, u32 blocks) {
    geometry.blocks = blocks;
    return geometry;
}

// What a physical block holds, where that is not the number of an image block.
inline constexpr int kErased = -1;
inline constexpr int kBad = -2;    // the factory's mark and nothing else
inline constexpr int kOther = -3;  // a table, or image data that the scheme has changed

// "55 AA 01", with or without the blanks.
ByteVector Hex(std::string_view digits);
ByteVector Ascii(std::string_view text);
ByteVector Le16(std::initializer_list<u32> values);
ByteVector Le32(std::initializer_list<u32> values);
ByteVector Be16(std::initializer_list<u32> values);
ByteVector Be32(std::initializer_list<u32> values);
ByteVector Join(std::initializer_list<ByteVector> parts);

// `count` blocks in a row, for a list of bad blocks.
std::vector<u32> BlockRun(u32 first, u32 count);

struct Setting {
    Setting(std::string setting_name, u32 number) : name(std::move(setting_name)), value(number) {}
    Setting(std::string setting_name, std::string text) : name(std::move(setting_name)), value(std::move(text)) {}

    std::string name;
    sim::SettingValue value;
};

class SchemeRig {
public:
    // Unless it is told otherwise, the rig has four pattern blocks and a flawless chip in socket 4.
    explicit SchemeRig(u32 scheme_id, const std::vector<Setting>& settings = {}, const Geometry& geometry = {});
    explicit SchemeRig(sim::Job job);
    // The job of examples/FAMILY/NNN-*.toml, with its image, selection and sockets.
    static SchemeRig FromExample(u32 scheme_id);
    ~SchemeRig();
    SchemeRig(const SchemeRig&) = delete;
    SchemeRig& operator=(const SchemeRig&) = delete;

    // The job. After a change to it, the next run loads the module afresh, on the same chips.
    SchemeRig& Set(const std::string& name, u32 value);
    SchemeRig& Set(const std::string& name, const std::string& text);
    SchemeRig& Set(const std::vector<Setting>& settings);
    SchemeRig& Unset(const std::string& name);
    // Each page's main area starts with its block and page numbers (32 bits each, high byte first) and goes on
    // with noise; spare areas are 0xFF. Only selected blocks cost time, so the pattern may fill the device.
    SchemeRig& Pattern(u32 blocks);
    SchemeRig& Patch(u32 block, u32 page, u32 offset, ByteVector bytes);  // may run on over further pages
    SchemeRig& Image(ByteVector bytes);                                   // in place of pattern and patches
    // The inclusive ranges that the host selects for programming. By default these are the blocks that have
    // image data, so a test selects any table block that its scheme does not select itself.
    SchemeRig& Select(std::vector<sim::BlockRange> ranges);
    SchemeRig& SelectAll();                                       // takes a second or so on the default device
    SchemeRig& SelectErase(std::vector<sim::BlockRange> ranges);  // every block by default
    SchemeRig& Engine(bool present);
    SchemeRig& ByteSwap(bool on = true);
    SchemeRig& RangeBlocks(u32 blocks);  // how much of the image one program, verify or read call gets
    // Lets the scheme of this source file, such as "BBMgr_7_Patition_Skip", win over an earlier one with its id.
    SchemeRig& Registration(std::string source_name);
    sim::Job& EditJob();

    // The chips. These leave the module loaded, so the next run sees a further set of devices.
    SchemeRig& Socket(u32 socket, std::vector<u32> bad_blocks = {});  // puts a fresh chip in
    SchemeRig& EmptySockets();
    // Takes the factory's marks off these blocks, which leaves a scheme's table as the only record of them.
    SchemeRig& WipeMarks(u32 socket, const std::vector<u32>& blocks);
    sim::NandChip& Chip(u32 socket);  // for marks, contents and faults
    // For a job that misuses its chips on purpose: the test looks at their records itself.
    SchemeRig& ExpectMisuse();

    // Initializes the module if it is not loaded; then power-up, ID check, the operations and power-down. True if
    // every socket passed, and otherwise it says why not. The default is erase, blank check, program and verify.
    testing::AssertionResult Run();
    testing::AssertionResult Run(const std::vector<Operation>& operations);
    testing::AssertionResult PowerUp() { return Run({}); }  // enough for the checks of settings and bad blocks
    // Runs, and expects an error report with this code and with `text` somewhere in its text.
    testing::AssertionResult EndsInError(u32 code, std::string_view text = {});
    // A job of its own that reads the first `blocks` image blocks from the socket, for ReadBackPage.
    testing::AssertionResult ReadBack(u32 socket, u32 blocks, bool then_verify = false);
    // Destroys the algorithm, as the end of the rig would; for the destructors' debug text.
    void Unload();

    // What the last run came to.
    bool Passed(u32 socket) const;
    std::string Verdict(u32 socket) const;   // "pass", or such as "fail (read, block 0, page 0)"
    std::vector<u32> FailedSockets() const;  // by a failure report, in ascending order
    u32 ErrorCode() const;                   // 0 without an error report
    std::string ErrorText() const;
    std::string ErrorSource() const;
    u32 ErrorLine() const;
    // The event log and the debug channel since the last run began, and whether a message holds this text.
    const std::vector<std::string>& Events() const;
    bool Logged(std::string_view text) const;
    const std::string& Debug() const { return m_debug; }
    bool Debugged(std::string_view text) const { return m_debug.find(text) != std::string::npos; }
    // The host's selections, with the scheme's changes.
    bool IsSelected(u32 block) const;
    bool IsSelectedForErase(u32 block) const;

    // What the chips hold. A page is its main area and then its spare area.
    ByteVector Page(u32 socket, u32 block, u32 page) const;
    ByteVector Read(u32 socket, u32 block, u32 page, u32 offset, u32 length) const;
    ByteVector Spare(u32 socket, u32 block, u32 page) const;
    bool IsPageErased(u32 socket, u32 block, u32 page) const;
    // The image block whose main areas a physical block holds, or kErased, kBad or kOther.
    int BlockAt(u32 socket, u32 block) const;
    std::vector<int> Layout(u32 socket, u32 first_block, u32 last_block) const;  // BlockAt for each
    std::vector<u32> PlacesOf(u32 socket, u32 image_block) const;
    std::vector<u32> WrittenBlocks(u32 socket) const;  // those that are neither kErased nor kBad

    // A page of the job's image, and one of the image that a read has brought back.
    ByteVector ImagePage(u32 block, u32 page) const;
    ByteVector ReadBackPage(u32 block, u32 page) const;
    // Like BlockAt, for a block of the image that was read.
    int ReadBackBlock(u32 block) const;

    // For the rest, include "sim/Programmer.h". The first two load the module if need be, without initializing it.
    sim::Programmer& GetProgrammer();
    sim::Host& GetHost();
    const sim::Outcome& GetOutcome() const;
    const std::vector<sim::FailureReport>& Failures() const;

private:
    void Load(sim::Job job);
    sim::Job JobToRun();
    testing::AssertionResult RunLoaded(const std::vector<Operation>& operations);
    sim::Host& LastHost() const;
    const sim::NandChip& ChipIn(u32 socket) const;
    template <typename PageGetter>
    int Identify(PageGetter page_of) const;

    sim::Job m_job;
    bool m_select_image_blocks = false;
    bool m_misuse_expected = false;
    std::optional<u32> m_range_blocks;
    std::string m_registration;
    PerDut<std::shared_ptr<sim::NandChip>> m_chips;

    struct Session;
    std::unique_ptr<Session> m_session;
    std::string m_debug;
};

using testing::Each;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;

}  // namespace nandgang::test
