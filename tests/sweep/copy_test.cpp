// A production line makes copies from a read of a device that passed: the read file, cut to the image's size, is
// the image of the next job. A copy so made must hold what the image itself would have put on it.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <system_error>

#include "Station.h"
#include "cli/job_file.h"
#include "exemptions.h"
#include "sim/JobRun.h"

namespace nandgang::test {
namespace {

// The master's socket and the copy's, as a line's read socket and another.
constexpr u32 kMasterSocket = 1;
constexpr u32 kCopySocket = 2;
// The pairs of bad-block sets beyond the example's own that a full build tries; a slow build tries the own only.
constexpr u32 kMorePairs = 2;

struct Pair {
    BadBlocks master;
    BadBlocks copy;
};

bool IsExempt(u32 id) {
    return std::ranges::any_of(kExemptions, [id](const Exemption& exemption) {
        return exemption.scheme_id == id && exemption.rule == Rule::SameWhenCopiedFromARead;
    });
}

BadBlocks BadBlocksOf(const sim::JobSocket& socket) {
    return {socket.bad_blocks.begin(), socket.bad_blocks.end()};
}

class CopiesOfEachExample : public testing::TestWithParam<Example> {
protected:
    // The example's first socket is the master; the copy takes another of its sockets with other bad blocks, or
    // else the first other set of the sweep's.
    std::vector<Pair> Pairs(const std::vector<BadBlocks>& sets, Dice& dice) const {
        const BadBlocks master = BadBlocksOf(m_job.sockets.front());
        std::vector<BadBlocks> others;
        for (const sim::JobSocket& socket : m_job.sockets) others.push_back(BadBlocksOf(socket));
        others.insert(others.end(), sets.begin(), sets.end());
        std::vector<Pair> pairs;
        if (const auto other = std::ranges::find_if(others, [&](const BadBlocks& set) { return set != master; });
            other != others.end()) {
            pairs.push_back({master, *other});
        }
        if (kSlowBuild && !IsExhaustive()) return pairs;

        const std::vector<BadBlocks> picked = dice.Pick(sets, 2 * kMorePairs);
        for (std::size_t at = 0; at + 1 < picked.size(); at += 2) pairs.push_back({picked[at], picked[at + 1]});
        return pairs;
    }

    // Nothing when the copy holds what the image gives it, or when either device fails on its own account.
    std::optional<std::string> Deviation(const Pair& pair) {
        const GangResult reference = Station(m_job).Run({{kCopySocket, pair.copy}});
        if (!reference.outcome.Passed(kCopySocket)) return std::nullopt;
        const GangResult master = Station(m_job).Run({{kMasterSocket, pair.master}});
        if (!master.outcome.Passed(kMasterSocket)) return std::nullopt;

        const std::vector<u8> read = ReadOf(pair.master, master.chips);
        if (read.empty()) return "the read of the master does not pass";
        const std::filesystem::path file = WriteReadFile(read);
        sim::Job copy_job = m_job;
        copy_job.image = {.file = file};
        const GangResult copy = Station(copy_job).Run({{kCopySocket, pair.copy}});
        std::filesystem::remove(file);

        if (!copy.outcome.Passed(kCopySocket)) return "the copy gets " + copy.Verdict(kCopySocket);
        const auto at = FirstDifference(ContentsOf(copy.Chip(kCopySocket)), ContentsOf(reference.Chip(kCopySocket)));
        return at ? std::optional("the copy holds other bytes than the image gives in " + PlaceText(*at))
                  : std::nullopt;
    }

    // The read goes as far as the image.
    std::vector<u8> ReadOf(const BadBlocks& bad_blocks, const sim::Chips& chips) {
        Station station(m_job);
        const u32 block_bytes = m_job.DeviceGeometry().BlockBytes();
        const u32 image_bytes = sim::Image(m_job.image, m_job.DeviceGeometry()).Size();
        station.SetReadLimit(std::min(m_job.DeviceGeometry().blocks, (image_bytes + block_bytes - 1) / block_bytes));
        const GangResult read = station.Run({{kMasterSocket, bad_blocks}}, chips, {sim::Operation::Read});
        return read.outcome.Passed(kMasterSocket) ? station.ReadImage() : std::vector<u8>{};
    }

    // A file of its own, as other runs of the sweep may go on at the same time. A file cut short, by a full disk
    // say, would make a copy with other bytes, so a write that fails ends the test with the system's reason.
    std::filesystem::path WriteReadFile(const std::vector<u8>& bytes) const {
        std::string name = testing::TempDir() + "copy-from-read-XXXXXX";
        const int descriptor = mkstemp(name.data());
        if (descriptor < 0) throw std::system_error(errno, std::generic_category(), "creating " + name);
        if (close(descriptor) != 0) throw std::system_error(errno, std::generic_category(), "closing " + name);
        errno = 0;
        std::ofstream file(name, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (!file) {
            const int error = errno != 0 ? errno : EIO;
            std::filesystem::remove(name);
            throw std::system_error(error, std::generic_category(), "writing the read file " + name);
        }
        return name;
    }

    // The master as the example's job leaves it, and a fresh copy, through a job that reads the one and programs
    // the other; and the copy across two jobs, a read of the master and a job whose image is the read file.
    std::optional<std::string> DeviationWithinOneJob(const GangResult& master, const BadBlocks& copy_bad_blocks) {
        const Contents master_before = ContentsOf(master.Chip(kMasterSocket));
        const Contents fresh_copy =
            ContentsOf(*sim::FreshChips({{kCopySocket, {copy_bad_blocks.begin(), copy_bad_blocks.end()}}},
                                        sim::ChipSpecFor(m_job.DeviceGeometry()))
                            .at(DutOfSocket(kCopySocket)));

        sim::JobRun within =
            Copy(master.chips, {kMasterSocket, kCopySocket}, copy_bad_blocks, m_job,
                 {sim::Operation::Read, sim::Operation::Erase, sim::Operation::Program, sim::Operation::Verify});
        if (ContentsOf(master.Chip(kMasterSocket)) != master_before) return "the master's bytes change";

        sim::JobRun read = Copy(master.chips, {kMasterSocket}, {}, m_job, {sim::Operation::Read});
        if (within.Verdict(kMasterSocket) != read.Verdict(kMasterSocket)) {
            return "the master gets " + within.Verdict(kMasterSocket) + " where its read alone gives " +
                   read.Verdict(kMasterSocket);
        }
        const Contents copy = ContentsOf(*within.GetChips()[DutOfSocket(kCopySocket)]);
        // A read that fails, or ends in an error report, ends the job before anything is written to the copy.
        if (read.ReadImage() == nullptr) {
            const std::string verdict = VerdictOf(within);
            const std::string expected = read.Error() ? VerdictOf(read) : "fail (read not finished)";
            if (verdict != expected) return "the copy gets " + verdict + " where the read alone gives " + expected;
            if (copy != fresh_copy) return "the copy is written after the read has failed";
            return std::nullopt;
        }
        sim::Job second = m_job;
        second.image = ReadFile(read.ReadImage());
        sim::JobRun across = Copy({}, {kCopySocket}, copy_bad_blocks, second,
                                  {sim::Operation::Erase, sim::Operation::Program, sim::Operation::Verify});

        const std::string verdict = VerdictOf(within), expected = VerdictOf(across);
        if (verdict != expected) return "the copy gets " + verdict + " where a second job gives " + expected;
        if (const auto at = FirstDifference(copy, ContentsOf(*across.GetChips()[DutOfSocket(kCopySocket)]))) {
            return "the copy holds other bytes than a second job gives it in " + PlaceText(*at);
        }
        if (within.Error() && copy != fresh_copy) {
            return "the copy is refused with " + verdict + " after something was written to it";
        }
        return std::nullopt;
    }

    // A run on `sockets` of the master's chip as it is, if it is among them, and of a fresh copy.
    static sim::JobRun Copy(const sim::Chips& master, const std::vector<u32>& sockets, const BadBlocks& copy,
                            sim::Job job, std::vector<sim::Operation> operations) {
        sim::Chips chips;
        job.sockets.clear();
        for (const u32 socket : sockets) {
            const BadBlocks& bad_blocks = socket == kCopySocket ? copy : BadBlocks{};
            job.sockets.push_back({socket, {bad_blocks.begin(), bad_blocks.end()}});
        }
        chips = sim::FreshChips(job);
        if (master[DutOfSocket(kMasterSocket)] && chips[DutOfSocket(kMasterSocket)]) {
            chips[DutOfSocket(kMasterSocket)] = master[DutOfSocket(kMasterSocket)];
        }
        job.operations = std::move(operations);
        sim::JobRun run(job, chips, {.read_limit = ReadLimitFor(job)});
        run.Run();
        for (const u32 socket : sockets) {
            const std::vector<std::string> misuse = UnexcusedMisuse(job, *chips[DutOfSocket(socket)]);
            EXPECT_TRUE(misuse.empty()) << "socket " << socket << " was misused: " << misuse.front();
        }
        return run;
    }

    // The read file, as large as the device, laid over a blank image block by block.
    sim::ImageSource ReadFile(const sim::Image* read) const {
        const sim::Geometry geometry = m_job.DeviceGeometry();
        sim::ImageSource source;
        for (u32 block = 0; read != nullptr && block < geometry.blocks; ++block) {
            std::vector<u8> bytes(geometry.BlockBytes());
            read->Copy(block * geometry.BlockBytes(), bytes);
            if (!IsErased(bytes)) source.patches.push_back({block * geometry.BlockBytes(), std::move(bytes)});
        }
        source.patches.push_back({static_cast<u32>(geometry.DeviceBytes() - 1), {kErasedByte}});
        return source;
    }

    // The copy's, or the master's when the copy has none.
    static std::string VerdictOf(const sim::JobRun& run) {
        const u32 socket = run.GetChips()[DutOfSocket(kCopySocket)] ? kCopySocket : kMasterSocket;
        return run.Verdict(socket) + (run.Error() ? ", " + sim::Describe(*run.Error()) : "");
    }

    const sim::Job m_job = cli::ReadJobFile(GetParam().path);
};

TEST_P(CopiesOfEachExample, EqualWhatTheImageGives) {
    if (IsExempt(GetParam().id)) GTEST_SKIP() << "its copies are programmed from the image";
    const GangResult own = Station(m_job).Run({{kMasterSocket, BadBlocksOf(m_job.sockets.front())}});
    std::set<u32> written_blocks;
    for (const sim::PageAddress& at : own.Chip(kMasterSocket).WrittenPages()) written_blocks.insert(at.block);
    Dice dice(GetParam());
    for (const Pair& pair : Pairs(BadBlockSets(m_job, written_blocks, dice), dice)) {
        if (const auto deviation = Deviation(pair)) {
            ADD_FAILURE() << *deviation << "\nmaster's bad blocks " << Describe(pair.master) << ", copy's "
                          << Describe(pair.copy);
            return;
        }
    }
}

// A read that a program follows in one job is a copy across two, and leaves the master as it was.
TEST_P(CopiesOfEachExample, WithinOneJobAreThoseAcrossTwo) {
    // The rule is the host's, and a slow build tries a share of the examples.
    if (kSlowBuild && !IsExhaustive() && Dice(GetParam()).Below(4) != 0) GTEST_SKIP() << "not in this share";
    const GangResult own = Station(m_job).Run({{kMasterSocket, BadBlocksOf(m_job.sockets.front())}});
    std::set<u32> written_blocks;
    for (const sim::PageAddress& at : own.Chip(kMasterSocket).WrittenPages()) written_blocks.insert(at.block);
    Dice dice(GetParam());
    const std::vector<Pair> pairs = Pairs(BadBlockSets(m_job, written_blocks, dice), dice);
    ASSERT_FALSE(pairs.empty());
    if (const auto deviation = DeviationWithinOneJob(own, pairs.front().copy)) {
        ADD_FAILURE() << *deviation << "\nmaster's bad blocks " << Describe(pairs.front().master) << ", copy's "
                      << Describe(pairs.front().copy);
    }
}

INSTANTIATE_TEST_SUITE_P(Sweep, CopiesOfEachExample, testing::ValuesIn(SchemeExamples()), NameOfExample);

// The schemes' pages tell the users which ones to copy from the image alone.
TEST(CopyExemptions, AreTheSchemesWhosePagesSaySo) {
    const std::regex row(R"(^\| (\d+) \|.*program copies from the image, not from a read file)");
    std::set<u32> documented;
    for (const auto& entry : std::filesystem::directory_iterator(ExamplesFolder().parent_path() / "docs" / "schemes")) {
        std::ifstream page(entry.path());
        std::smatch match;
        for (std::string line; std::getline(page, line);) {
            if (std::regex_search(line, match, row)) documented.insert(static_cast<u32>(std::stoul(match[1])));
        }
    }
    std::set<u32> exempt;
    for (const Exemption& exemption : kExemptions) {
        if (exemption.rule == Rule::SameWhenCopiedFromARead) exempt.insert(exemption.scheme_id);
    }
    EXPECT_FALSE(documented.empty());
    EXPECT_EQ(exempt, documented);
}

}  // namespace
}  // namespace nandgang::test
