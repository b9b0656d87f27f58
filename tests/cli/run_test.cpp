#include <sys/resource.h>

#include <csignal>

#include "CommandTest.h"
#include "cli/job_file.h"
#include "support/non_ascii.h"

namespace nandgang::test {
namespace {

using testing::AllOf;
using testing::ContainsRegex;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

constexpr std::size_t kPage = 528;
constexpr std::size_t kBlock = 4 * kPage;
constexpr std::size_t kDevice = 16 * kBlock;

const std::string kSkip = "[settings]\n\"Bad block handling type\" = 1\n";
const std::string kSocket = "[[socket]]\nnumber = 4\n";

std::string SmallDevice(const std::string& more = "") {
    return "[device]\nblocks = 16\npages_per_block = 4\nmain_bytes = 512\nspare_bytes = 16\nmax_bad_blocks = 2\n" +
           more;
}

std::string Padded(std::string bytes, std::size_t size) {
    bytes.resize(size, '\xFF');
    return bytes;
}

// Two blocks and a page, no two neighbouring bytes alike, with blank spare areas.
std::string SampleImage() {
    std::string image;
    for (int page = 0; page < 9; ++page) {
        for (int at = 0; at < 512; ++at) image += static_cast<char>(at * 7 + page);
        image.append(16, '\xFF');
    }
    return image;
}

TEST_F(CommandTest, ProgramsADeviceFileAndReadsItBackInAnotherJob) {
    const std::string image = SampleImage();
    const std::string bad_block = Padded(std::string(2 * kPage, '\0'), kBlock);
    Write("image.bin", image);
    for (const std::string bus : {"bus_bits = 8\n", "bus_bits = 16\n"}) {
        for (const std::string engine : {"engine = true\n", "engine = false\n"}) {
            SCOPED_TRACE(bus + engine);
            std::filesystem::remove(m_folder / "a.nand");
            const std::string rest = engine + kSkip + SmallDevice(bus) + kSocket + "file = 'a.nand'\n";
            ASSERT_EQ(RunJob("image = 'image.bin'\n" + rest + "bad_blocks = [1]\n"), 0) << m_err;
            EXPECT_THAT(m_out, AllOf(HasSubstr("\nSkt4 bad blocks= < 1> 1,\n"), Not(HasSubstr("\n\n")),
                                     EndsWith("\nsocket 4: pass\n")));
            EXPECT_EQ(m_err, "");
            const std::string device = Padded(image.substr(0, kBlock) + bad_block + image.substr(kBlock), kDevice);
            EXPECT_TRUE(Read("a.nand") == device);

            // The bad blocks of a job are those of a fresh device only.
            ASSERT_EQ(RunJob("operations = ['read', 'verify']\nread_to = 'back.bin'\n" + rest + "bad_blocks = [2]\n"),
                      0);
            const Files expected{{"image.bin", image}, {"a.nand", device}, {"back.bin", Padded(image, kDevice)}};
            EXPECT_TRUE(AllFiles() == expected);
        }
    }
}

TEST_F(CommandTest, NamesWhereASocketFailedAndFinishesTheOthers) {
    std::string device = Padded("", kDevice);
    device[5 * kBlock + 3 * kPage + 100] = 0;
    Write("used.nand", device);
    const std::string sockets = "[[socket]]\nnumber = 2\nfile = 'used.nand'\n" + kSocket;
    EXPECT_EQ(RunJob("pattern_blocks = 2\noperations = ['blank-check', 'program', 'verify', 'read']\n"
                     "read_to = 'back.bin'\n" +
                     kSkip + SmallDevice() + sockets),
              1);
    EXPECT_THAT(m_out, EndsWith("socket 2: fail (blank-check, block 5, page 3)\nsocket 4: pass\n"));
    EXPECT_TRUE(AllFiles() == (Files{{"used.nand", device}})) << "nothing is read from a failed socket";
}

// A second program with no erase between goes back to the first pages of each block, three of each here.
TEST_F(CommandTest, WarnsOnceForEachSocketWhoseDeviceWasMisused) {
    const std::string sockets = "[[socket]]\nnumber = 1\n" + kSocket;
    EXPECT_EQ(RunJob("pattern_blocks = 2\nprogram_blocks = [[0, 1]]\noperations = ['erase', 'program', 'program']\n" +
                     kSkip + SmallDevice() + sockets),
              0);
    const std::string misused =
        ": the device was misused 6 times; the first: a program of block 0, page 0 after its page 3\n";
    EXPECT_EQ(m_err, "nandgang: warning: socket 1" + misused + "nandgang: warning: socket 4" + misused);

    // No handling puts image block 1 on the bad block 1; the sound socket is not named.
    EXPECT_EQ(RunJob("pattern_blocks = 2\n[settings]\n\"Bad block handling type\" = 0\n"
                     "\"Check BB Marker In DataFile\" = 0\n" +
                     SmallDevice() + sockets + "bad_blocks = [1, 5]\n"),
              0);
    EXPECT_EQ(m_err,
              "nandgang: warning: socket 4: the device was misused 4 times; the first: data programmed into "
              "factory-bad block 1, page 0\n");
}

TEST_F(CommandTest, FailsEverySocketAfterAnErrorReport) {
    EXPECT_EQ(RunJob("[settings]\n\"Bad block handling type\" = 50\n" + SmallDevice() + kSocket + "file = 'a.nand'\n"),
              2);
    EXPECT_EQ(m_err, "error 553: Unsupported Bad block handling type ID=0x32 (BadBlockMgr, line 404)\n");
    EXPECT_THAT(m_out, EndsWith("socket 4: fail (error 553)\n"));
    EXPECT_TRUE(AllFiles().empty()) << "a device that was never powered up is not saved";
}

TEST_F(CommandTest, PowersDownEvenWhenInitializeFails) {
    EXPECT_EQ(RunJob("[settings]\n\"Bad block handling type\" = 50\n[device]\nblocks = 8\n" + kSocket, true), 2);
    EXPECT_THAT(m_err, AllOf(HasSubstr("StdNand::PowerDown"), Not(HasSubstr("StdNand::PowerUp"))));
}

TEST_F(CommandTest, PrintsTheDebugChannelWhenAsked) {
    EXPECT_EQ(RunJob(kSkip + SmallDevice() + kSocket, true), 0);
    EXPECT_THAT(m_err, ContainsRegex("Received ptr to ProgAPI.*StdNand::PowerDown.*BadBlockMgr: dtor"));
}

TEST_F(CommandTest, LeavesEarlierFilesWholeWhenTheDiskIsFull) {
    Write("a.nand", Padded("", kDevice));
    const Files before = AllFiles();

    rlimit usual{};
    getrlimit(RLIMIT_FSIZE, &usual);
    const rlimit small{kDevice / 2, usual.rlim_max};
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const int status = RunJob("pattern_blocks = 2\n" + kSkip + SmallDevice() + kSocket + "file = 'a.nand'\n");
    setrlimit(RLIMIT_FSIZE, &usual);

    EXPECT_EQ(status, 2);
    EXPECT_THAT(m_err, HasSubstr("a.nand: cannot be written"));
    EXPECT_TRUE(AllFiles() == before);
}

// Beside the ends of the ranges, the characters next to them and the three that the parser takes for white space.
std::vector<char32_t> NonAsciiCharacters() {
    std::vector<char32_t> characters(std::begin(kUnclassedRangeEnds), std::end(kUnclassedRangeEnds));
    characters.insert(characters.end(), {0xA0, 0x49A, 0x2C5D, 0x3000, 0x3058, 0xFB25, 0xFEFF});
    return characters;
}

TEST_F(CommandTest, RefusesNonAsciiOutsideStringsAndCommentsWithItsPlace) {
    const std::string rest = kSkip + SmallDevice() + kSocket;
    struct Place {
        std::string before, after, where;
    };
    const Place places[] = {
        {"\n", " = 1\n", "line 2, column 1"},
        {"\xEF\xBB\xBFx = ", "\n", "line 1, column 5"},
        {"x = [1,", "2]\n", "line 1, column 8"},
        {"x = {a=1,", "}\n", "line 1, column 10"},
        {"x = 1", "\n", "line 1, column 6"},
        {"[a.", "]\n", "line 1, column 4"},
        {"# \"é\nx = '\\\\'", "\n", "line 2, column 9"},
        {"x = \"a\\\"\"", "\n", "line 1, column 10"},
        {"x = \"\"\"a\"\"\"\"", "\n", "line 1, column 13"},
        {"x = '''a''''", "\n", "line 1, column 13"},
        {"x = \"\"\"\\\n", "\"\"\"\n", "line 2, column 1"},
        {"x = \"\"\"é\\ \t\r\n\n  ", "b\"\"\"\n", "line 3, column 3"},
        {"x = \"\"\"\\", "\"\"\"\n", "line 1, column 9"},
    };
    for (const char32_t code : NonAsciiCharacters()) {
        for (const auto& [before, after, where] : places) {
            SCOPED_TRACE(before + Utf8(code) + after);
            EXPECT_EQ(RunJob(before + Utf8(code) + after + rest), 2);
            EXPECT_THAT(m_err, StartsWith((m_folder / "job.toml: ").string() + where + ": "));
            EXPECT_EQ(m_out, "");
        }
    }
}

TEST_F(CommandTest, ReadsNonAsciiInStringsCommentsAndAByteOrderMark) {
    std::string all;
    for (const char32_t code : NonAsciiCharacters()) all += Utf8(code);
    Write("job.toml", "\xEF\xBB\xBF# " + all + " \"'\n" + kSkip + "basic = \"" + all + "\\\"" + all + "\"\n" +
                          "literal = '" + all + "'\n" + "multi = \"\"\"\"" + all + "\\\n  x" + all + "\"\"\"\"\n" +
                          "multi_literal = '''\n'" + all + "'''' # " + all + "\n\"" + all + "\" = '\\'\n" + kSocket);
    const sim::Job job = cli::ReadJobFile(m_folder / "job.toml");
    const sim::JobSettings expected{{sim::kSchemeSetting, 1U},
                                    {"basic", all + "\"" + all},
                                    {"literal", all},
                                    {"multi", "\"" + all + "x" + all + "\""},
                                    {"multi_literal", "'" + all + "'"},
                                    {all, "\\"}};
    EXPECT_TRUE(job.settings == expected);
}

TEST_F(CommandTest, RefusesAnInvalidJobInOneLineAndChangesNoFile) {
    Write("image.bin", SampleImage());
    Write("huge.bin", Padded("", kDevice + 1));
    std::filesystem::create_symlink("image.bin", m_folder / "link.bin");
    std::filesystem::create_symlink("new.nand", m_folder / "link.nand");
    const Files before = AllFiles();

    const std::string sound = kSkip + SmallDevice() + kSocket + "file = 'new.nand'\n";
    const std::pair<std::string, std::string> cases[] = {
        {"image = \n" + sound, "line 1"},
        {sound + "[\n", "line "},
        {"operations = [}\n" + sound, "line 1"},
        {"a" + std::string(2000, '.') + "\n" + sound, "line 1: too many dots"},
        {"imgae = 'image.bin'\n" + sound, "imgae: unknown key"},
        {sound + "bad = [1]\n", "socket[0].bad: unknown key"},
        {kSkip + kSocket + "[device]\npages = 3\n", "device.pages: unknown key"},
        {"engine = 1\n" + sound, "engine: must be true or false"},
        {"operations = ['erase', \"bu\\nrn\"]\n" + sound, "operations[1]"},
        {"pattern_blocks = 17\n" + sound, "pattern_blocks"},
        {"pattern_blocks = 1\nimage = 'image.bin'\n" + sound, "pattern_blocks"},
        {"program_blocks = [[3, 2]]\n" + sound, "program_blocks[0][1]"},
        {"erase_blocks = [[0, 16]]\n" + sound, "erase_blocks[0][1]"},
        {"erase_blocks = [0, 3]\n" + sound, "erase_blocks[0]"},
        {kSocket, "settings: is missing"},
        {"[settings]\n" + kSocket, "Bad block handling type"},
        {kSkip + "x = 0x100000000\n" + kSocket, "settings.x"},
        {kSkip + "x = -2\n" + kSocket, "settings.x"},
        {kSkip + "x = 1.5\n" + kSocket, "settings.x: must be a whole number or text"},
        {kSkip, "socket: is missing"},
        {kSkip + "[[socket]]\nnumber = 5\n", "socket[0].number"},
        {sound + kSocket, "socket[1].number"},
        {sound + "bad_blocks = [16]\n", "socket[0].bad_blocks[0]"},
        {sound + "[[socket]]\nnumber = 1\nfile = './new.nand'\n", "socket[1].file"},
        {sound + "[[socket]]\nnumber = 1\nfile = 'image.bin'\n", "socket[1].file"},
        {"image = 'missing.bin'\n" + sound, "image"},
        {"image = 'huge.bin'\n" + sound, "image"},
        {"image = '.'\n" + sound, "image"},
        {"image = 'image.bin'\nread_to = 'link.bin'\n" + sound, "read_to"},
        {"read_to = 'link.nand'\n" + sound, "socket[0].file"},
        {"read_to = 'job.toml'\n" + sound, "read_to"},
        {"read_to = 'nowhere/back.bin'\n" + sound,
         "read_to: the folder " + (m_folder / "nowhere").string() + " does not exist"},
        {kSkip + kSocket + "[device]\nbus_bits = 12\n", "device.bus_bits"},
        {kSkip + kSocket + "[device]\nmain_bytes = 2000\n", "device.main_bytes"},
        {kSkip + kSocket + "[device]\nblocks = 65536\n", "device.blocks"},
        {kSkip + kSocket + "[device]\nblocks = 40\nmax_bad_blocks = 40\n", "device.max_bad_blocks"},
    };
    for (const auto& [job, complaint] : cases) {
        SCOPED_TRACE(job);
        EXPECT_EQ(RunJob(job), 2);
        EXPECT_THAT(m_err, AllOf(StartsWith((m_folder / "job.toml: ").string()), HasSubstr(complaint)));
        EXPECT_EQ(m_err.find('\n'), m_err.size() - 1);
        EXPECT_EQ(m_out, "");
        EXPECT_TRUE(AllFiles() == before);
    }
}

}  // namespace
}  // namespace nandgang::test
