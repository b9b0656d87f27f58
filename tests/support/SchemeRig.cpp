/*
 * Builds a job step by step, runs it on simulated chips and answers questions about the result.
 * The setters change the job and mark the session stale through EditJob; the next run then goes
 * through GetProgrammer and Load, which first takes the module from whichever rig has it.
 * RunLoaded inserts the chips, initializes once per load and stores the outcome. The chips belong
 * to the rig, not to the session, so they keep their contents over a reload. Unload keeps the
 * host, so logs and selections can still be read.
 */
#include "support/SchemeRig.h"

#include <numeric>

#include "cli/job_file.h"
#include "frame/LM_Phapi.h"
#include "sim/Programmer.h"
#include "sim/registrations.h"
#include "support/examples.h"

namespace nandgang::test {
namespace {

constexpr u32 kDefaultPatternBlocks = 4;
constexpr u32 kDefaultSocket = 4;

// The rig whose session has the module loaded, or null. It owns nothing: Load sets it and Unload
// clears it, and since the destructor calls Unload it does not outlive its rig.
SchemeRig* rig_with_module = nullptr;

ByteVector Pack(std::initializer_list<u32> values, std::size_t width, void (*store)(Bytes, std::size_t, u32)) {
    ByteVector bytes;
    for (u32 value : values) {
        bytes.resize(bytes.size() + width);
        store(bytes, bytes.size() - width, value);
    }
    return bytes;
}

// The ranges are inclusive and may overlap: four pattern blocks give {0, 3}, and each patch adds
// the blocks it touches. An image file adds no range.
std::vector<sim::BlockRange> BlocksWithData(const sim::ImageSource& image, const Geometry& geometry) {
    std::vector<sim::BlockRange> ranges;
    if (image.pattern_blocks != 0) ranges.push_back({0, image.pattern_blocks - 1});
    for (const sim::ImagePatch& patch : image.patches) {
        // An empty patch has no last byte; the subtraction below would name the byte before its
        // offset.
        if (patch.bytes.empty()) continue;
        const auto last_byte = static_cast<u32>(patch.offset + patch.bytes.size() - 1);
        ranges.push_back({patch.offset / geometry.BlockBytes(), last_byte / geometry.BlockBytes()});
    }
    return ranges;
}

ByteVector PageOf(const sim::Image& image, u32 block, u32 page) {
    const Geometry& geometry = image.DeviceGeometry();
    // The page starts out erased, so whatever the copy does not fill reads as erased.
    ByteVector bytes(geometry.PageBytes(), kErasedByte);
    image.Copy(block * geometry.BlockBytes() + page * geometry.PageBytes(), bytes);
    return bytes;
}

void KeepOnlyRegistration(const std::string& source_name) {
    const std::vector<SchemeRecord> records = sim::Registrations();
    const auto found = std::ranges::find_if(
        records, [&](const SchemeRecord& record) { return std::string_view(record.file_name).ends_with(source_name); });
    if (found == records.end()) throw std::invalid_argument("no scheme file is named " + source_name);
    // The position in the records serves as the index into the registered schemes, so both lists
    // must be in the same order. The query is copied out before the list is cleared.
    const BadBlockMgr::QueryBBScheme query = BadBlockMgr::RegisteredBBSchemes()[found - records.begin()];
    BadBlockMgr::ClearBBSchemes();
    BadBlockMgr::AddBBScheme(query);
}

}  // namespace

ByteVector Hex(std::string_view digits) {
    std::string packed(digits);
    std::erase(packed, ' ');
    ByteVector bytes;
    // Takes two digits at a time; an odd one at the end makes a byte of its own, so "123" gives 12
    // 03.
    for (std::size_t at = 0; at < packed.size(); at += 2) {
        bytes.push_back(static_cast<u8>(std::stoul(packed.substr(at, 2), nullptr, 16)));
    }
    return bytes;
}

ByteVector Ascii(std::string_view text) {
    return {text.begin(), text.end()};
}

ByteVector Le16(std::initializer_list<u32> values) {
    return Pack(values, 2, StoreLe16);
}

ByteVector Le32(std::initializer_list<u32> values) {
    return Pack(values, 4, StoreLe32);
}

ByteVector Be16(std::initializer_list<u32> values) {
    return Pack(values, 2, StoreBe16);
}

ByteVector Be32(std::initializer_list<u32> values) {
    return Pack(values, 4, StoreBe32);
}

ByteVector Join(std::initializer_list<ByteVector> parts) {
    ByteVector bytes;
    for (const ByteVector& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

std::vector<u32> BlockRun(u32 first, u32 count) {
    std::vector<u32> blocks(count);
    std::iota(blocks.begin(), blocks.end(), first);
    return blocks;
}

// One load of the module. The host outlives the programmer here, so that another rig can have the board.
struct SchemeRig::Session {
    std::unique_ptr<sim::Programmer> programmer;
    // Filled by Unload just before it drops the programmer, so LastHost finds the host in one
    // place or the other.
    std::optional<sim::Host> retired_host;
    sim::Outcome outcome;
    bool initialized = false;
    // Makes GetProgrammer load the module again before the next run.
    bool stale = false;
};

SchemeRig::SchemeRig(u32 scheme_id, const std::vector<Setting>& settings, const Geometry& geometry)
    : m_select_image_blocks(true) {
    // A default geometry means none was given, and the job keeps its own device.
    if (geometry != Geometry{}) m_job.device = geometry;
    Set(sim::kSchemeSetting, scheme_id).Set(settings).Pattern(kDefaultPatternBlocks);
}

// The chips are made from m_job, as `job` has been moved from by then; this relies on m_job being
// declared before m_chips. Image blocks are not selected by default here, so the job's own
// selection stands.
SchemeRig::SchemeRig(sim::Job job) : m_job(std::move(job)), m_chips(sim::FreshChips(m_job)) {}

SchemeRig SchemeRig::FromExample(u32 scheme_id) {
    for (const Example& example : SchemeExamples()) {
        if (example.id == scheme_id) return SchemeRig(cli::ReadJobFile(example.path));
    }
    throw std::invalid_argument("scheme " + std::to_string(scheme_id) + " has no example");
}

SchemeRig::~SchemeRig() {
    Unload();
}

// Changes to the job have to come through here, or a loaded module would go on with the old job. A
// setter that writes m_job directly has called this in the same method.
sim::Job& SchemeRig::EditJob() {
    if (m_session) m_session->stale = true;
    return m_job;
}

SchemeRig& SchemeRig::Set(const std::string& name, u32 value) {
    return Set({Setting(name, value)});
}

SchemeRig& SchemeRig::Set(const std::string& name, const std::string& text) {
    return Set({Setting(name, text)});
}

SchemeRig& SchemeRig::Set(const std::vector<Setting>& settings) {
    for (const Setting& setting : settings) EditJob().settings[setting.name] = setting.value;
    return *this;
}

SchemeRig& SchemeRig::Unset(const std::string& name) {
    EditJob().settings.erase(name);
    return *this;
}

SchemeRig& SchemeRig::Pattern(u32 blocks) {
    EditJob().image.pattern_blocks = blocks;
    // A file would otherwise remain part of the image; patches are kept.
    m_job.image.file.clear();
    return *this;
}

SchemeRig& SchemeRig::Patch(u32 block, u32 page, u32 offset, ByteVector bytes) {
    const Geometry geometry = m_job.DeviceGeometry();
    EditJob().image.patches.push_back(
        {block * geometry.BlockBytes() + page * geometry.PageBytes() + offset, std::move(bytes)});
    return *this;
}

SchemeRig& SchemeRig::Image(ByteVector bytes) {
    EditJob().image = {};
    return Patch(0, 0, 0, std::move(bytes));
}

SchemeRig& SchemeRig::Select(std::vector<sim::BlockRange> ranges) {
    SelectAll();
    m_job.program_blocks = std::move(ranges);
    return *this;
}

SchemeRig& SchemeRig::SelectAll() {
    m_select_image_blocks = false;
    EditJob().program_blocks.reset();
    return *this;
}

SchemeRig& SchemeRig::SelectErase(std::vector<sim::BlockRange> ranges) {
    EditJob().erase_blocks = std::move(ranges);
    return *this;
}

SchemeRig& SchemeRig::Engine(bool present) {
    EditJob().engine = present;
    return *this;
}

SchemeRig& SchemeRig::ByteSwap(bool on) {
    EditJob().byte_swap = on;
    return *this;
}

SchemeRig& SchemeRig::RangeBlocks(u32 blocks) {
    // Called just to mark the session stale, since Load is what applies the range; Registration
    // does the same.
    EditJob();
    m_range_blocks = blocks;
    return *this;
}

SchemeRig& SchemeRig::Registration(std::string source_name) {
    EditJob();
    m_registration = std::move(source_name);
    return *this;
}

SchemeRig& SchemeRig::Socket(u32 socket, std::vector<u32> bad_blocks) {
    const u32 dut = DutOfSocket(socket);
    // A socket is listed in the job once, when its first chip goes in; later calls replace the
    // chip. The bad blocks live in the chip and are not added to the job.
    if (!m_chips.at(dut)) m_job.sockets.push_back({.number = socket});
    m_chips[dut] = sim::FreshChips({{socket, std::move(bad_blocks)}}, sim::ChipSpecFor(m_job.DeviceGeometry()))[dut];
    return *this;
}

SchemeRig& SchemeRig::WipeMarks(u32 socket, const std::vector<u32>& blocks) {
    for (u32 block : blocks) {
        // The factory's mark fills pages 0 and 1, the same two pages that Identify checks for
        // kBad.
        for (u32 page : {0, 1}) Chip(socket).SetPage(block, page, {});
    }
    return *this;
}

SchemeRig& SchemeRig::EmptySockets() {
    // With no socket listed, JobToRun puts a flawless chip into the default socket at the next
    // load.
    m_job.sockets.clear();
    m_chips = {};
    return *this;
}

SchemeRig& SchemeRig::ExpectMisuse() {
    m_misuse_expected = true;
    return *this;
}

sim::NandChip& SchemeRig::Chip(u32 socket) {
    if (!m_chips.at(DutOfSocket(socket))) Socket(socket);
    return *m_chips[DutOfSocket(socket)];
}

sim::Job SchemeRig::JobToRun() {
    // This comes before the copy, so that the job to run lists the new socket as well.
    if (m_job.sockets.empty()) Socket(kDefaultSocket);
    sim::Job job = m_job;
    // The ranges go into the copy and not into m_job, so patches added later are selected at the
    // next load.
    if (m_select_image_blocks) job.program_blocks = BlocksWithData(job.image, job.DeviceGeometry());
    return job;
}

void SchemeRig::Load(sim::Job job) {
    // The old session must end first, even if it is this rig's own, because the module can be
    // loaded once at a time.
    if (rig_with_module != nullptr) rig_with_module->Unload();
    m_session = std::make_unique<Session>();
    m_session->programmer = std::make_unique<sim::Programmer>(
        std::move(job), sim::ProgrammerOptions{.debug = [this](std::string_view text) { m_debug += text; }});
    rig_with_module = this;
    if (m_range_blocks) LastHost().Script().range_blocks = *m_range_blocks;
    if (!m_registration.empty()) KeepOnlyRegistration(m_registration);
}

void SchemeRig::Unload() {
    // Does nothing for a rig that has lost the module or has not run, so repeated calls do no
    // harm.
    if (rig_with_module != this) return;
    rig_with_module = nullptr;
    m_session->programmer->Unload();
    // These counts mean something only after the programmer has unloaded, when the algorithm has
    // had its chance to release memory.
    EXPECT_EQ(LastHost().Memory().OutstandingBytes(), 0U) << "host memory was not given back";
    EXPECT_EQ(pPSCurPtrNum, 0U) << "blocks of the module buffer were not given back";
    // The host is moved out while the programmer still exists, as it is the programmer's own until
    // then.
    m_session->retired_host.emplace(std::move(LastHost()));
    m_session->programmer.reset();
    m_session->stale = true;
}

sim::Programmer& SchemeRig::GetProgrammer() {
    if (!m_session || m_session->stale) Load(JobToRun());
    return *m_session->programmer;
}

sim::Host& SchemeRig::GetHost() {
    return GetProgrammer().GetHost();
}

sim::Host& SchemeRig::LastHost() const {
    if (!m_session) throw std::logic_error("the rig has not run yet");
    return m_session->programmer ? m_session->programmer->GetHost() : *m_session->retired_host;
}

testing::AssertionResult SchemeRig::Run() {
    return Run(m_job.operations);
}

testing::AssertionResult SchemeRig::Run(const std::vector<Operation>& operations) {
    // Called for its effect: it loads the module if there is none or the job has changed.
    GetProgrammer();
    return RunLoaded(operations);
}

testing::AssertionResult SchemeRig::RunLoaded(const std::vector<Operation>& operations) {
    sim::Programmer& programmer = *m_session->programmer;
    // Drops the text of earlier runs and of loading. What a later Unload prints is added to this
    // run's text.
    m_debug.clear();
    LastHost().Log().events.clear();
    LastHost().Log().failures.clear();
    programmer.Insert(m_chips);
    if (!m_session->initialized) m_session->initialized = programmer.Initialize();
    // After a failed initialization the next run starts from a fresh load.
    m_session->stale = !m_session->initialized;
    const sim::Outcome& outcome = m_session->outcome = programmer.RunDevices(operations);

    testing::AssertionResult result(outcome.AllPassed());
    if (outcome.error) result << "\n  " << sim::Describe(*outcome.error);
    for (const auto& [socket, failure] : outcome.sockets) {
        if (!m_misuse_expected) {
            // EXPECT_THAT fails the test by itself, whatever the caller does with the returned
            // result.
            EXPECT_THAT(ChipIn(socket).Misuse(), IsEmpty()) << "on socket " << socket;
        }
        result << "\n  socket " << socket << ": " << outcome.Verdict(socket);
    }
    for (const std::string& event : Events()) result << "\n    " << sim::AsOneLine(event);
    return result;
}

testing::AssertionResult SchemeRig::EndsInError(u32 code, std::string_view text) {
    const testing::AssertionResult run = Run();
    // Success is judged anew from the error report, while the message of the run is kept to
    // explain a mismatch. An empty `text` matches any report.
    return testing::AssertionResult(ErrorCode() == code && ErrorText().find(text) != std::string::npos)
           << run.message();
}

testing::AssertionResult SchemeRig::ReadBack(u32 socket, u32 blocks, bool then_verify) {
    sim::Job job = JobToRun();
    job.sockets = {{.number = socket}};
    // Loads its own job directly, because GetProgrammer would load the one from JobToRun with its
    // sockets unchanged.
    Load(std::move(job));
    m_session->programmer->SetReadLimit(blocks);

    // The other chips have layouts of their own, and are left out.
    const u32 dut = DutOfSocket(socket);
    // The chips are shared pointers, so the one put back is the same object, and putting the set
    // back after the run loses nothing done to it.
    const sim::Chips all_chips = std::exchange(m_chips, {});
    m_chips.at(dut) = all_chips[dut];
    const testing::AssertionResult result =
        then_verify ? RunLoaded({Operation::Read, Operation::Verify}) : RunLoaded({Operation::Read});
    m_chips = all_chips;
    // The loaded job lists one socket and has a read limit, so the next run must not reuse it.
    m_session->stale = true;
    return result;
}

const sim::Outcome& SchemeRig::GetOutcome() const {
    // Called for its exception: before the first run there is no session to read the outcome from.
    LastHost();
    return m_session->outcome;
}

const std::vector<sim::FailureReport>& SchemeRig::Failures() const {
    return LastHost().Log().failures;
}

bool SchemeRig::Passed(u32 socket) const {
    return GetOutcome().Passed(socket);
}

std::string SchemeRig::Verdict(u32 socket) const {
    return GetOutcome().Verdict(socket);
}

std::vector<u32> SchemeRig::FailedSockets() const {
    std::vector<u32> failed;
    for (const auto& [socket, failure] : GetOutcome().sockets) {
        if (failure) failed.push_back(socket);
    }
    return failed;
}

u32 SchemeRig::ErrorCode() const {
    return GetOutcome().error.value_or(sim::ErrorReport{}).code;
}

std::string SchemeRig::ErrorText() const {
    return GetOutcome().error.value_or(sim::ErrorReport{}).text;
}

std::string SchemeRig::ErrorSource() const {
    return GetOutcome().error.value_or(sim::ErrorReport{}).source;
}

u32 SchemeRig::ErrorLine() const {
    return GetOutcome().error.value_or(sim::ErrorReport{}).line;
}

const std::vector<std::string>& SchemeRig::Events() const {
    return LastHost().Log().events;
}

bool SchemeRig::Logged(std::string_view text) const {
    return std::ranges::any_of(Events(), [&](const std::string& event) { return event.find(text) != event.npos; });
}

bool SchemeRig::IsSelected(u32 block) const {
    return LastHost().SectorFlagGet(PROGRAM_LIST, block);
}

bool SchemeRig::IsSelectedForErase(u32 block) const {
    return LastHost().SectorFlagGet(ERASE_LIST, block);
}

const sim::NandChip& SchemeRig::ChipIn(u32 socket) const {
    const auto& chip = m_chips.at(DutOfSocket(socket));
    if (!chip) throw std::invalid_argument("socket " + std::to_string(socket) + " is empty");
    return *chip;
}

ByteVector SchemeRig::Page(u32 socket, u32 block, u32 page) const {
    return Read(socket, block, page, 0, m_job.DeviceGeometry().PageBytes());
}

ByteVector SchemeRig::Read(u32 socket, u32 block, u32 page, u32 offset, u32 length) const {
    const ConstBytes bytes = ChipIn(socket).Page(block, page);
    // The sum is made in 64 bits, so a large offset and length cannot wrap around and pass the
    // check.
    if (u64{offset} + length > bytes.size()) throw std::out_of_range("these bytes run past the page's end");
    return {bytes.begin() + offset, bytes.begin() + offset + length};
}

ByteVector SchemeRig::Spare(u32 socket, u32 block, u32 page) const {
    return Read(socket, block, page, m_job.DeviceGeometry().main_bytes, m_job.DeviceGeometry().spare_bytes);
}

bool SchemeRig::IsPageErased(u32 socket, u32 block, u32 page) const {
    return ChipIn(socket).IsPageErased(block, page);
}

// Tries erased first, then factory-bad, then image blocks by their main areas, so a scheme may
// change spare bytes without turning a block into kOther. The first match wins when image blocks
// are alike.
template <typename PageGetter>
int SchemeRig::Identify(PageGetter page_of) const {
    const Geometry geometry = m_job.DeviceGeometry();
    const std::vector<u32> pages = BlockRun(0, geometry.pages_per_block);
    const auto is_as_from_factory = [&](u32 page) {
        // Pages 0 and 1 must be zero throughout and the others erased throughout; one other byte
        // rules out kBad.
        return std::ranges::count(page_of(page), page < 2 ? 0 : kErasedByte) == std::ptrdiff_t(geometry.PageBytes());
    };
    if (std::ranges::all_of(pages, [&](u32 page) { return IsErased(page_of(page)); })) return kErased;
    if (std::ranges::all_of(pages, is_as_from_factory)) return kBad;

    // A pattern block says which one it is; any other may be whichever block was patched or comes from a file.
    const sim::Image image(m_job.image, geometry);
    std::vector<sim::BlockRange> candidates = BlocksWithData({.patches = m_job.image.patches}, geometry);
    // The number is a claim that the comparison below still has to confirm. An erased last page
    // gives 0xFFFFFFFF, which is beyond the device and adds no candidate.
    const u32 claimed = LoadBe32(page_of(pages.back()));
    if (claimed < geometry.blocks) candidates.insert(candidates.begin(), {claimed, claimed});
    // The end is inclusive, so a last block that the file fills in part is tried too.
    if (!m_job.image.file.empty()) candidates.push_back({0, image.Size() / geometry.BlockBytes()});
    for (const sim::BlockRange& range : candidates) {
        for (u32 block = range.first; block <= range.last; ++block) {
            const auto has_same_main_area = [&](u32 page) {
                const ByteVector expected = PageOf(image, block, page);
                return std::equal(expected.data(), expected.data() + geometry.main_bytes, page_of(page).data());
            };
            if (std::ranges::all_of(pages, has_same_main_area)) return static_cast<int>(block);
        }
    }
    return kOther;
}

int SchemeRig::BlockAt(u32 socket, u32 block) const {
    // Erased blocks are settled here, before Identify has to build an image; PlacesOf and
    // WrittenBlocks ask about each block of the device.
    const sim::NandChip& chip = ChipIn(socket);
    bool erased = true;
    for (u32 page = 0; page < chip.Model().geometry.pages_per_block; ++page) erased &= chip.IsPageErased(block, page);
    return erased ? kErased : Identify([&](u32 page) { return chip.Page(block, page); });
}

std::vector<int> SchemeRig::Layout(u32 socket, u32 first_block, u32 last_block) const {
    std::vector<int> layout;
    for (u32 block = first_block; block <= last_block; ++block) layout.push_back(BlockAt(socket, block));
    return layout;
}

std::vector<u32> SchemeRig::PlacesOf(u32 socket, u32 image_block) const {
    std::vector<u32> blocks = BlockRun(0, m_job.DeviceGeometry().blocks);
    std::erase_if(blocks, [&](u32 block) { return BlockAt(socket, block) != static_cast<int>(image_block); });
    return blocks;
}

std::vector<u32> SchemeRig::WrittenBlocks(u32 socket) const {
    std::vector<u32> blocks = BlockRun(0, m_job.DeviceGeometry().blocks);
    std::erase_if(blocks, [&](u32 block) {
        const int content = BlockAt(socket, block);
        return content == kErased || content == kBad;
    });
    return blocks;
}

ByteVector SchemeRig::ImagePage(u32 block, u32 page) const {
    // Built from the job as it stands now, so changes made since the last run show here.
    return PageOf(sim::Image(m_job.image, m_job.DeviceGeometry()), block, page);
}

ByteVector SchemeRig::ReadBackPage(u32 block, u32 page) const {
    // Comes from the last session's host, so a ReadBack has to be the latest load; a further run
    // replaces that host.
    return PageOf(LastHost().GetImage(), block, page);
}

int SchemeRig::ReadBackBlock(u32 block) const {
    return Identify([&](u32 page) { return ReadBackPage(block, page); });
}

}  // namespace nandgang::test
