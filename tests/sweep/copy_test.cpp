// A production line makes copies from a read of a device that passed: the read file, cut to the image's size, is
// the image of the next job. A copy so made must hold what the image itself would have put on it.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include "Station.h"
#include "cli/job_file.h"
#include "exemptions.h"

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

    // A file of its own, as other runs of the sweep may go on at the same time.
    std::filesystem::path WriteReadFile(const std::vector<u8>& bytes) const {
        std::string name = testing::TempDir() + "copy-from-read-XXXXXX";
        const int descriptor = mkstemp(name.data());
        if (descriptor < 0) throw std::runtime_error("no temporary file");
        close(descriptor);
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return name;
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
