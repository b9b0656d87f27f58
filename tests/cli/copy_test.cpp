// Copies made from the read of a device that passed, as a production line makes them: across two jobs, or within one.
#include <filesystem>
#include <numeric>
#include <optional>

#include "CommandTest.h"
#include "platform/bytes.h"
#include "sim/Image.h"
#include "sim/JobRun.h"
#include "support/examples.h"

namespace nandgang::test {
namespace {

using testing::EndsWith;
using testing::StartsWith;

class CopyFromARead : public CommandTest {
protected:
    // The example's job, on one socket with these bad blocks and this image.
    std::string Job(const std::string& image, const std::string& bad_blocks, const std::string& file,
                    const std::string& operations = "") const {
        return "image = '" + image + "'\n" + operations +
               "[settings]\n\"Bad block handling type\" = " + std::to_string(m_id) +
               "\n[[socket]]\nnumber = 1\nfile = '" + file + "'\nbad_blocks = [" + bad_blocks + "]\n" + m_device;
    }

    void UseExample(u32 id, const std::string& name, const std::string& device) {
        m_id = id;
        m_device = device;
        std::filesystem::copy_file(ExamplesFolder() / name, m_folder / "image.bin");
    }

    u32 m_id = 0;
    std::string m_device;
};

// The configuration record names blocks 1 and 2 in its first two entries and 8 in its last, and lies in page 0
// of block 5: the first of the four top blocks, which stays in place on both devices.
TEST_F(CopyFromARead, NamesItsOwnBlocksInTheConfigurationRecord) {
    constexpr std::size_t kBlockBytes = 4 * 2112;
    constexpr std::size_t kRecord = 5 * kBlockBytes;
    UseExample(134, "skip/134-mx31.bin",
               "[device]\nblocks = 9\npages_per_block = 4\nmain_bytes = 2048\nspare_bytes = 64\nmax_bad_blocks = 2\n");

    ASSERT_EQ(RunJob(Job("image.bin", "1", "master.nand")), 0) << m_out << m_err;
    ASSERT_EQ(RunJob(Job("image.bin", "1", "master.nand", "operations = ['read']\nread_to = 'read.bin'\n")), 0)
        << m_out << m_err;
    std::filesystem::resize_file(m_folder / "read.bin", std::filesystem::file_size(m_folder / "image.bin"));

    ASSERT_EQ(RunJob(Job("read.bin", "2", "copy.nand")), 0) << m_out << m_err;
    ASSERT_EQ(RunJob(Job("image.bin", "2", "reference.nand")), 0) << m_out << m_err;
    const std::string copy = Read("copy.nand");
    EXPECT_TRUE(copy == Read("reference.nand"));
    const auto entry_block = [&](std::size_t offset) {
        return LoadLe32(ConstBytes(reinterpret_cast<const u8*>(copy.data()) + kRecord + offset, 4), 0);
    };
    EXPECT_EQ(entry_block(104), 1U);
    EXPECT_EQ(entry_block(152), 3U);
    EXPECT_EQ(entry_block(840), 8U);
    EXPECT_EQ(RunJob(Job("image.bin", "2", "copy.nand", "operations = ['verify']\n")), 0) << m_out;
}

// The [device] table of a job for the geometry.
std::string DeviceText(const sim::Geometry& geometry) {
    return "[device]\nblocks = " + std::to_string(geometry.blocks) +
           "\npages_per_block = " + std::to_string(geometry.pages_per_block) +
           "\nmain_bytes = " + std::to_string(geometry.main_bytes) +
           "\nspare_bytes = " + std::to_string(geometry.spare_bytes) +
           "\nbus_bits = " + std::to_string(geometry.bus_bits) +
           "\nmax_bad_blocks = " + std::to_string(std::min(geometry.max_bad_blocks, geometry.blocks - 1)) + "\n";
}

// A socket with the bad blocks of its fresh device. Its device file is named after it.
struct Socket {
    u32 number = 0;
    std::vector<u32> bad_blocks;

    std::string File() const { return "socket" + std::to_string(number) + ".nand"; }
};

sim::Geometry SmallPages(u32 blocks, u32 max_bad_blocks = sim::Geometry{}.max_bad_blocks) {
    return {
        .blocks = blocks, .pages_per_block = 4, .main_bytes = 512, .spare_bytes = 16, .max_bad_blocks = max_bad_blocks};
}

std::vector<u32> Blocks(u32 first, u32 last) {
    std::vector<u32> blocks(last - first + 1);
    std::iota(blocks.begin(), blocks.end(), first);
    return blocks;
}

// By block of a device, the image block of the built-in pattern that it holds.
using Places = std::map<u32, u32>;

const std::string kCopy = "operations = ['read', 'erase', 'program', 'verify']\n";

// A copy within one job: a read of the first socket, the master, and then erase, program and verify.
class CopyWithinAJob : public CommandTest {
protected:
    // What every job of the test shares: the scheme and its settings, the device, and keys such as program_blocks.
    void Use(u32 scheme, const std::string& settings, const sim::Geometry& geometry, const std::string& keys) {
        m_common = keys + "[settings]\n\"Bad block handling type\" = " + std::to_string(scheme) + "\n" + settings;
        m_geometry = geometry;
    }

    // Each socket with its device file, whose name follows `prefix`.
    std::string Job(const std::string& keys, const std::vector<Socket>& sockets, const std::string& prefix = "") const {
        std::string text = keys + m_common;
        for (const Socket& socket : sockets) {
            text += "[[socket]]\nnumber = " + std::to_string(socket.number) + "\nfile = '" + prefix + socket.File() +
                    "'\nbad_blocks = [";
            for (const u32 block : socket.bad_blocks) text += std::to_string(block) + ", ";
            text += "]\n";
        }
        return text + DeviceText(m_geometry);
    }

    // A fresh device, whose bad blocks hold 0x00 in pages 0 and 1 and which is blank besides, but that each block
    // of `places` holds the image block that it names of the built-in pattern, with blank spare areas.
    std::string Device(const std::vector<u32>& bad_blocks, const Places& places = {}) const {
        const std::size_t page_bytes = m_geometry.PageBytes();
        std::string device(m_geometry.blocks * m_geometry.BlockBytes(), '\xFF');
        for (const u32 block : bad_blocks)
            device.replace(block * m_geometry.BlockBytes(), 2 * page_bytes, 2 * page_bytes, '\0');
        std::vector<u8> main_area(m_geometry.main_bytes);
        for (const auto& [block, image_block] : places) {
            for (u32 page = 0; page < m_geometry.pages_per_block; ++page) {
                sim::FillWithPattern(main_area, image_block, page);
                device.replace(block * m_geometry.BlockBytes() + page * page_bytes, main_area.size(),
                               reinterpret_cast<const char*>(main_area.data()), main_area.size());
            }
        }
        return device;
    }

    // The copy across two jobs from a master that holds `master`: a read job, and its read file as the image of a
    // job that erases, programs and verifies the copies. The devices of the copies, by socket.
    std::map<u32, std::string> CopyAcrossTwoJobs(const std::string& image, const Socket& master_socket,
                                                 const std::string& master, const std::vector<Socket>& copies) {
        Write("two-" + master_socket.File(), master);
        EXPECT_EQ(RunJob(Job(image + "operations = ['read']\nread_to = 'two.bin'\n", {master_socket}, "two-")), 0)
            << m_out << m_err;
        RunJob(Job("image = 'two.bin'\noperations = ['erase', 'program', 'verify']\n", copies, "two-"));
        std::map<u32, std::string> devices;
        for (const Socket& copy : copies) devices[copy.number] = Read("two-" + copy.File());
        return devices;
    }

    std::string m_common;
    sim::Geometry m_geometry;
};

// The settings of examples/partition/120-skip-partitions-omap-boot.toml: partition 1 is blocks 0-3, of which the
// first good one holds image block 0 and the others copies of it; partition 2 is blocks 4-9.
const std::string kBootCopies =
    "\"SMP Partition Number\" = 2\n"
    "\"SMP Partition 1 Start\" = 0\n\"SMP Partition 1 End\" = 255\n\"SMP Partition 1 Length\" = 64\n"
    "\"SMP Partition 2 Start\" = 256\n\"SMP Partition 2 End\" = 639\n\"SMP Partition 2 Length\" = 192\n";

// Every scheme lays out and judges the copies by what was read, as a job would to which the read file is the image,
// and the master keeps its bytes. A copy that fails does so before anything is written to it.
TEST_F(CopyWithinAJob, GivesTheCopiesWhatACopyAcrossTwoJobsGivesThem) {
    struct Setup {
        u32 scheme;
        std::string settings;
        sim::Geometry geometry;
        std::string keys;
        Socket master;
    };
    struct Copy {
        Socket socket;
        std::string verdict;
        std::optional<Places> places;  // the image blocks that the device holds besides its bad blocks
    };
    struct Case {
        Setup setup;
        u32 master_blocks;  // of the pattern, programmed into the master before; none for a fresh one
        std::string image;  // of the job that copies
        std::vector<Copy> copies;
    };
    const Setup omap_boot{120, kBootCopies, {.blocks = 16}, "program_blocks = [[0, 9]]\n", {4, {1, 5}}};
    const Setup to_the_top{25, "", SmallPages(2048), "program_blocks = [[0, 7]]\n", {4, {2, 5, 7, 2047}}};
    const Setup partitions{
        113, "", SmallPages(1024), "program_blocks = [[0, 2], [16, 18], [912, 913]]\n", {4, {1, 16, 17}}};
    const Setup off_the_end{41, "", {.blocks = 8}, "", {4, {}}};
    const std::string unfit = "fail (read, block 0, page 0)";
    const std::vector<Case> cases{
        {omap_boot, 10, "", {{{3, {3, 4}}, "pass", Places{{0, 0}, {1, 0}, {2, 0}, {5, 4}, {6, 5}, {7, 6}}}}},
        // The read finds the blocks that the master's bad blocks sent to the top only with the image.
        {to_the_top, 6, "", {{{3, {3}}, "pass", Places{{0, 0}, {1, 1}, {4, 4}, {2047, 3}}}}},
        {to_the_top,
         6,
         "pattern_blocks = 6\n",
         {{{3, {3}}, "pass", Places{{0, 0}, {1, 1}, {2, 2}, {4, 4}, {5, 5}, {2047, 3}}}}},
        // Bad blocks 1-15 push image blocks 1 and 2 out of the first partition.
        {partitions, 0, "pattern_blocks = 914\n", {{{2, Blocks(1, 16)}, "pass", Places{}}}},
        {partitions, 914, "", {{{2, Blocks(1, 16)}, unfit, Places{}}}},
        // Bad blocks 1-3 push image block 5 off the device's end; one bad block pushes off only blank ones.
        {off_the_end, 0, "pattern_blocks = 6\n", {{{3, {1, 2, 3}}, "pass", std::nullopt}}},
        {off_the_end, 6, "", {{{3, {1, 2, 3}}, unfit, Places{}}, {{2, {1}}, "pass", std::nullopt}}},
    };
    for (const Case& c : cases) {
        const Socket& master_socket = c.setup.master;
        SCOPED_TRACE("scheme " + std::to_string(c.setup.scheme) + ", a master of " + std::to_string(c.master_blocks) +
                     " blocks, " + (c.image.empty() ? "no image" : c.image));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directory(m_folder);
        Use(c.setup.scheme, c.setup.settings, c.setup.geometry, c.setup.keys);
        std::string master = Device(master_socket.bad_blocks);
        if (c.master_blocks > 0) {
            ASSERT_EQ(RunJob(Job("pattern_blocks = " + std::to_string(c.master_blocks) + "\n", {master_socket})), 0)
                << m_out;
            master = Read(master_socket.File());
        }
        Write(master_socket.File(), master);

        std::vector<Socket> copies;
        std::string verdicts = "socket 4: pass\n";
        for (const Copy& copy : c.copies) {
            copies.push_back(copy.socket);
            verdicts += "socket " + std::to_string(copy.socket.number) + ": " + copy.verdict + "\n";
        }
        std::vector<Socket> sockets{master_socket};
        sockets.insert(sockets.end(), copies.begin(), copies.end());
        const bool all_pass = std::ranges::all_of(c.copies, [](const Copy& copy) { return copy.verdict == "pass"; });
        EXPECT_EQ(RunJob(Job(c.image + kCopy, sockets)), all_pass ? 0 : 1) << m_err;
        EXPECT_THAT(m_out, EndsWith(verdicts));
        EXPECT_TRUE(Read(master_socket.File()) == master);

        const std::map<u32, std::string> across_two_jobs = CopyAcrossTwoJobs(c.image, master_socket, master, copies);
        for (const Copy& copy : c.copies) {
            SCOPED_TRACE("socket " + std::to_string(copy.socket.number));
            const std::string device = Read(copy.socket.File());
            EXPECT_TRUE(device == across_two_jobs.at(copy.socket.number));
            if (copy.places) {
                EXPECT_TRUE(device == Device(copy.socket.bad_blocks, *copy.places));
            }
        }
    }
}

// A master keeps the verdict of its read when the job of the copies ends in an error report: here scheme 41 ends it
// with error 40, for a copy whose bad blocks push image block 5 off the end, with no other copy left.
TEST_F(CopyWithinAJob, KeepsTheMastersVerdictWhenTheCopiesEndInAnError) {
    Use(41, "", {.blocks = 8}, "");
    const Socket master{4, {}};
    const Socket copy{3, {1, 2, 3}};
    ASSERT_EQ(RunJob(Job("pattern_blocks = 6\n", {master})), 0) << m_out;
    const std::string master_bytes = Read(master.File());

    EXPECT_EQ(RunJob(Job(kCopy, {master, copy})), 2) << m_out;
    EXPECT_THAT(m_out, EndsWith("socket 4: pass\nsocket 3: fail (read, block 0, page 0)\n"));
    EXPECT_THAT(m_err, StartsWith("error 40: "));
    EXPECT_TRUE(Read(master.File()) == master_bytes);
    EXPECT_TRUE(Read(copy.File()) == Device(copy.bad_blocks));
}

// The session of the module ends after a read only where a program follows it: a read and a verify of one device
// stay one session, in which the verify judges the master by its own read, and a read alone powers up every socket.
// Each power-up logs every socket, an empty one as disabled.
TEST_F(CopyWithinAJob, EndsTheModulesSessionOnlyAtAReadThatAProgramFollows) {
    struct Case {
        std::string operations;
        bool with_copy;
        std::size_t sessions;
        std::size_t copy_power_ups;
        std::string verdicts;
        int status;
        Places copy_places;
    };
    const std::vector<Case> cases{
        {"['read']", true, 1, 1, "socket 4: pass\nsocket 3: pass\n", 0, {}},
        {"['read', 'verify']", false, 1, 0, "socket 4: pass\n", 0, {}},
        {"['read', 'verify']", true, 1, 1, "socket 4: pass\nsocket 3: fail (verify, block 0, page 1)\n", 1, {}},
        {"['read', 'blank-check']", false, 1, 0, "socket 4: fail (blank-check, block 0, page 0)\n", 1, {}},
        {"['read', 'erase', 'program', 'verify']",
         true,
         2,
         1,
         "socket 4: pass\nsocket 3: pass\n",
         0,
         {{0, 0}, {1, 1}, {3, 2}}},
    };
    Use(1, "", SmallPages(16, 2), "");
    const Socket master{4, {1}};
    const Socket copy{3, {2}};
    ASSERT_EQ(RunJob(Job("pattern_blocks = 3\n", {master})), 0) << m_out;
    const std::string master_bytes = Read(master.File());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operations + (c.with_copy ? " with a copy" : ""));
        Write(master.File(), master_bytes);
        Write(copy.File(), Device(copy.bad_blocks));

        std::vector<Socket> sockets{master};
        if (c.with_copy) sockets.push_back(copy);
        EXPECT_EQ(RunJob(Job("operations = " + c.operations + "\n", sockets)), c.status) << m_err;
        EXPECT_THAT(m_out, EndsWith(c.verdicts));
        const auto count = [this](const std::string& line) {
            std::size_t lines = 0;
            for (std::size_t at = 0; (at = m_out.find(line, at)) != std::string::npos; ++at) ++lines;
            return lines;
        };
        EXPECT_EQ(count("\nSkt4 bad blocks="), c.sessions);
        EXPECT_EQ(count("\nSkt3 bad blocks= < 1> 2,"), c.copy_power_ups);
        EXPECT_TRUE(Read(master.File()) == master_bytes);
        EXPECT_TRUE(Read(copy.File()) == Device(copy.bad_blocks, c.copy_places));
    }
}

// A read that no program follows still takes every socket of the job through power-up and the ID check, as it did
// in one session; and every read of a job takes the master, so that a second read neither reads a copy nor leaves it
// unwritten.
TEST_F(CopyWithinAJob, TakesEverySocketThroughAReadAloneAndEachReadFromTheMaster) {
    struct Case {
        std::string operations;
        Socket copy;
        std::string verdicts;
        int status;
        Places copy_places;
    };
    const std::vector<Case> cases{
        // Three bad blocks where the device allows two: the scheme rejects the device at power-up.
        {"['read']", {3, {2, 3, 5}}, "socket 4: pass\nsocket 3: fail (read, block 0, page 0)\n", 1, {}},
        {"['read', 'read', 'erase', 'program', 'verify']",
         {3, {2}},
         "socket 4: pass\nsocket 3: pass\n",
         0,
         {{0, 0}, {1, 1}, {3, 2}}},
    };
    Use(1, "", SmallPages(16, 2), "");
    const Socket master{4, {1}};
    ASSERT_EQ(RunJob(Job("pattern_blocks = 3\n", {master})), 0) << m_out;
    const std::string master_bytes = Read(master.File());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operations);
        Write(master.File(), master_bytes);
        Write(c.copy.File(), Device(c.copy.bad_blocks));

        EXPECT_EQ(RunJob(Job("operations = " + c.operations + "\n", {master, c.copy})), c.status) << m_err;
        EXPECT_THAT(m_out, EndsWith(c.verdicts));
        EXPECT_TRUE(Read(master.File()) == master_bytes);
        EXPECT_TRUE(Read(c.copy.File()) == Device(c.copy.bad_blocks, c.copy_places));
    }
}

// Without the master's contents there is nothing to copy: a copy is never programmed from anything else, such as
// the job's own image. A master that fails at power-up ends its job with the algorithm's report (every device of it
// has failed).
TEST_F(CopyWithinAJob, LeavesTheCopiesAsTheyAreWhenTheMasterCannotBeRead) {
    Use(1, "", SmallPages(16, 2), "");
    const Socket master{4, {1, 2, 3}};
    const Socket copy{3, {2}};
    Write(copy.File(), Device(copy.bad_blocks));
    EXPECT_EQ(RunJob(Job("pattern_blocks = 3\n" + kCopy, {master, copy})), 2) << m_out;
    EXPECT_THAT(m_out, EndsWith("socket 4: fail (read, block 0, page 0)\nsocket 3: fail (error 553)\n"));
    EXPECT_TRUE(Read(copy.File()) == Device(copy.bad_blocks));
}

// The copies are made of the master's last read before the program, or of nothing: where that read fails, they are
// left as they are, and no session of theirs runs.
TEST_F(CopyWithinAJob, CopiesOnlyWhatTheMastersLastReadBroughtBack) {
    const struct {
        std::vector<sim::Operation> operations;
        u32 reads_that_pass;  // of block 1, page 2 of the master, which then stays busy
    } cases[] = {
        {{sim::Operation::Read, sim::Operation::Erase, sim::Operation::Program, sim::Operation::Verify}, 0},
        {{sim::Operation::Read, sim::Operation::Read, sim::Operation::Erase, sim::Operation::Program,
          sim::Operation::Verify},
         1},
    };
    for (const auto& [operations, reads_that_pass] : cases) {
        SCOPED_TRACE(operations.size());
        sim::Job job;
        job.image.pattern_blocks = 3;
        job.operations = operations;
        job.settings = {{sim::kSchemeSetting, 1U}};
        job.sockets = {{.number = 4}, {.number = 3, .bad_blocks = {2}}};
        job.device = SmallPages(16, 2);
        const sim::Chips chips = sim::FreshChips(job);
        chips[DutOfSocket(4)]->Inject({.on = sim::Fault::On::Read,
                                       .effect = sim::Fault::Effect::StaysBusy,
                                       .block = 1,
                                       .page = 2,
                                       .spared = reads_that_pass});
        sim::JobRun run(job, chips);
        run.Run();
        EXPECT_EQ(run.Verdict(4).substr(0, 11), "fail (read,");
        EXPECT_EQ(run.Verdict(3), "fail (read not finished)");
        EXPECT_FALSE(run.Error());
        EXPECT_EQ(run.SessionCount(), 1U);
        EXPECT_EQ(chips[DutOfSocket(3)]->WrittenPages(), sim::FreshChips(job)[DutOfSocket(3)]->WrittenPages());
    }
}

// A chained copy reads the first socket of its session, the first copy, and no other: where that socket has failed in
// an earlier session, nothing is copied from it, and the socket after it fails, though the first copy reached it.
TEST_F(CopyWithinAJob, CopiesACopyOnlyFromTheSocketThatItsSessionReads) {
    Use(1, "", SmallPages(16, 2), "");
    // Three bad blocks where the device allows two: the scheme rejects the first copy at the first power-up.
    const std::vector<Socket> sockets{{4, {1}}, {3, {2, 3, 5}}, {2, {2}}};
    EXPECT_EQ(RunJob(Job("operations = ['erase', 'read', 'program', 'read', 'erase', 'program', 'verify']\n", sockets)),
              1)
        << m_err;
    EXPECT_THAT(m_out, EndsWith("socket 4: pass\nsocket 3: fail (read, block 0, page 0)\n"
                                "socket 2: fail (read not finished)\n"));
    EXPECT_TRUE(Read(sockets[1].File()) == Device(sockets[1].bad_blocks));
}

// A copy needs a socket besides its master: a chip is never written from its own read in one job, nor does a job pass
// that leaves out what it asks for. Nothing runs, and no file is written.
TEST_F(CopyWithinAJob, RefusesACopyWithNoSocketBesidesItsMaster) {
    Use(1, "", {.blocks = 128, .pages_per_block = 8, .main_bytes = 512, .spare_bytes = 16}, "");
    const Socket master{1, {2}};
    ASSERT_EQ(RunJob(Job("pattern_blocks = 10\n", {master})), 0) << m_out;
    const Files before = AllFiles();
    const struct {
        std::string operations;
        std::vector<Socket> sockets;
        u32 copied;  // the socket that the copy that no socket takes reads
    } cases[] = {
        {kCopy, {master}, 1},
        {"operations = ['read', 'read', 'program']\n", {master}, 1},
        // The first copy is the master of the second.
        {"operations = ['read', 'erase', 'program', 'read', 'program']\n", {master, {3, {}}}, 3},
    };
    for (const auto& [operations, sockets, copied] : cases) {
        SCOPED_TRACE(operations);
        EXPECT_EQ(RunJob(Job("pattern_blocks = 10\nread_to = 'read.bin'\n" + operations, sockets)), 2);
        EXPECT_EQ(m_out, "");
        EXPECT_EQ(m_err, (m_folder / "job.toml").string() + ": operations: a copy needs a socket other than socket " +
                             std::to_string(copied) +
                             ", which its read takes; reprogramming a chip from its own read takes two jobs: a read, "
                             "then a job whose image is the read file\n");
        EXPECT_TRUE(AllFiles() == before);
    }
}

}  // namespace
}  // namespace nandgang::test
