/*
 * Runs the command on TOML jobs and checks what a user sees of it: the exit status, both output
 * texts and the files in the folder. RunJob replaces m_out and m_err, so checks come before the
 * next run. Status 0 stands for a job that passed, 1 for a failure on a socket, and 2 for a job
 * refused or stopped by an error. The first tests work on a small simulated device, most later
 * ones on the reader of the job file. Jobs are glued together from shared pieces, whose order
 * matters because a TOML key belongs to the table opened last before it.
 */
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
using testing::MatchesRegex;
using testing::Not;
using testing::StartsWith;

// The layout that SmallDevice asks for: 512 + 16 = 528 bytes a page, 2112 a block, 33792 a device.
// Change both together, or the expected device files no longer fit.
constexpr std::size_t kPage = 528;
constexpr std::size_t kBlock = 4 * kPage;
constexpr std::size_t kDevice = 16 * kBlock;

// Scheme 1 passes over bad blocks: an image block whose place is bad goes to the next good one.
// The table stays open, so a line added right after this is one more setting.
const std::string kSkip = "[settings]\n\"Bad block handling type\" = 1\n";
// Leaves its table open as well, so that file and bad_blocks can be appended to it.
const std::string kSocket = "[[socket]]\nnumber = 4\n";

// The module's error line for scheme 50, which is not registered, from whichever line of the source raises it, and the
// command's.
const std::string kUnknownScheme =
    "error 553: Unsupported Bad block handling type ID=0x32 \\(BadBlockMgr, line [0-9]+\\)\n"
    "nandgang: no scheme has id 50; `nandgang schemes` lists them\n";

// The text in more lands in the [device] table, as bus_bits does.
std::string SmallDevice(const std::string& more = "") {
    return "[device]\nblocks = 16\npages_per_block = 4\nmain_bytes = 512\nspare_bytes = 16\nmax_bad_blocks = 2\n" +
           more;
}

// 0xFF is the erased state of NAND flash, so the padding stands for blank pages, and an empty
// string padded to kDevice is a blank device. resize() would cut a string that is longer than
// size.
std::string Padded(std::string bytes, std::size_t size) {
    bytes.resize(size, '\xFF');
    return bytes;
}

// Two blocks and a page, no two neighbouring bytes alike, with blank spare areas.
std::string SampleImage() {
    std::string image;
    for (int page = 0; page < 9; ++page) {
        // Neighbours differ by 7 modulo 256, and the page number shifts the whole row: byte 100 of
        // page 2 is 702 mod 256 = 190. Bytes that are swapped or come from the next page thus show
        // up in a comparison.
        for (int at = 0; at < 512; ++at) image += static_cast<char>(at * 7 + page);
        image.append(16, '\xFF');
    }
    return image;
}

TEST_F(CommandTest, ProgramsADeviceFileAndReadsItBackInAnotherJob) {
    const std::string image = SampleImage();
    // How a factory-bad block looks in the device file: two pages of zeros, then two blank ones.
    const std::string bad_block = Padded(std::string(2 * kPage, '\0'), kBlock);
    Write("image.bin", image);
    for (const std::string bus : {"bus_bits = 8\n", "bus_bits = 16\n"}) {
        for (const std::string engine : {"engine = true\n", "engine = false\n"}) {
            SCOPED_TRACE(bus + engine);
            // Without this, the second round would load the first round's device instead of
            // starting on a fresh chip.
            std::filesystem::remove(m_folder / "a.nand");
            // TOML fixes the order: engine is a top-level key and must come before the first
            // table, and the socket comes last so that bad_blocks can follow.
            const std::string rest = engine + kSkip + SmallDevice(bus) + kSocket + "file = 'a.nand'\n";
            ASSERT_EQ(RunJob("image = 'image.bin'\n" + rest + "bad_blocks = [1]\n"), 0) << m_err;
            EXPECT_THAT(m_out, AllOf(HasSubstr("\nSkt4 bad blocks= < 1> 1,\n"), Not(HasSubstr("\n\n")),
                                     EndsWith("\nsocket 4: pass\n")));
            EXPECT_EQ(m_err, "");
            // Image block 0 is in its place. Block 1 is bad, so image block 1 moves to block 2 and
            // the ninth page to the start of block 3.
            const std::string device = Padded(image.substr(0, kBlock) + bad_block + image.substr(kBlock), kDevice);
            EXPECT_TRUE(Read("a.nand") == device);

            // The bad blocks of a job are those of a fresh device only.
            ASSERT_EQ(RunJob("operations = ['read', 'verify']\nread_to = 'back.bin'\n" + rest + "bad_blocks = [2]\n"),
                      0);
            // The read leaves the bad block out: the image comes back in one piece, filled with
            // 0xFF to the full 33792 bytes, and the device file is as it was.
            const Files expected{{"image.bin", image}, {"a.nand", device}, {"back.bin", Padded(image, kDevice)}};
            EXPECT_TRUE(AllFiles() == expected);
        }
    }
}

TEST_F(CommandTest, NamesWhereASocketFailedAndFinishesTheOthers) {
    std::string device = Padded("", kDevice);
    // One cleared byte in the main area of block 5, page 3, at offset 5 * 2112 + 3 * 528 + 100 =
    // 12244, is enough to fail the blank check there.
    device[5 * kBlock + 3 * kPage + 100] = 0;
    Write("used.nand", device);
    const std::string sockets = "[[socket]]\nnumber = 2\nfile = 'used.nand'\n" + kSocket;
    EXPECT_EQ(RunJob("pattern_blocks = 2\noperations = ['blank-check', 'program', 'verify', 'read']\n"
                     "read_to = 'back.bin'\n" +
                     kSkip + SmallDevice() + sockets),
              1);
    EXPECT_THAT(m_out, EndsWith("socket 2: fail (blank-check, block 5, page 3)\nsocket 4: pass\n"));
    // The read takes the first socket listed, which is the failed one, so there is no back.bin.
    // The unchanged device file shows that nothing was programmed into it either.
    EXPECT_TRUE(AllFiles() == (Files{{"used.nand", device}})) << "nothing is read from a failed socket";
}

// A second program with no erase between goes back to the first pages of each block, three of each here.
TEST_F(CommandTest, WarnsOnceForEachSocketWhoseDeviceWasMisused) {
    const std::string sockets = "[[socket]]\nnumber = 1\n" + kSocket;
    // Ranges include both ends, so [0, 1] is two blocks. The second pass programs pages 0, 1 and 2
    // after page 3, which makes 3 * 2 = 6 misuses; page 3 itself does not go back. The job still
    // passes.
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
    // The four misuses are the four pages of block 1. Bad block 5 adds none, as the pattern fills
    // blocks 0 and 1 alone.
    EXPECT_EQ(m_err,
              "nandgang: warning: socket 4: the device was misused 4 times; the first: data programmed into "
              "factory-bad block 1, page 0\n");
}

TEST_F(CommandTest, FailsEverySocketAfterAnErrorReport) {
    // An error report ends the job with status 2, not the 1 of a device failure, and the socket's
    // line gives the error's number instead of a place.
    EXPECT_EQ(RunJob("[settings]\n\"Bad block handling type\" = 50\n" + SmallDevice() + kSocket + "file = 'a.nand'\n"),
              2);
    EXPECT_THAT(m_err, MatchesRegex(kUnknownScheme));
    EXPECT_THAT(m_out, EndsWith("socket 4: fail (error 553)\n"));
    EXPECT_TRUE(AllFiles().empty()) << "a device that was never powered up is not saved";
}

// The module's report gives the id in hexadecimal; the command's line names it as the job file does. Other reports of a
// scheme that exists get no such line.
TEST_F(CommandTest, PointsAnUnknownSchemeIdAtTheList) {
    EXPECT_EQ(RunJob("[settings]\n\"Bad block handling type\" = 999\n" + SmallDevice() + kSocket), 2);
    // 0x3E7 is 3 * 256 + 14 * 16 + 7 = 999, so both lines speak of the same id.
    EXPECT_THAT(m_err,
                MatchesRegex("error 553: Unsupported Bad block handling type ID=0x3E7 \\(BadBlockMgr, line [0-9]+\\)\n"
                             "nandgang: no scheme has id 999; `nandgang schemes` lists them\n"));

    // A page of zeros, spare area included, makes the registered scheme 1 report an error of the
    // same number 553, so the number alone must not bring up the hint.
    Write("marked.bin", std::string(kPage, '\0'));
    EXPECT_EQ(RunJob("image = 'marked.bin'\n" + kSkip + SmallDevice() + kSocket), 2);
    EXPECT_THAT(m_err, AllOf(StartsWith("error 553: "), Not(HasSubstr("nandgang:"))));
}

// A job that ends early never comes to the settings of its later steps, which are not taken for misspelt.
TEST_F(CommandTest, NamesNoUnreadSettingAfterAnErrorReport) {
    EXPECT_EQ(
        RunJob("[settings]\n\"Bad block handling type\" = 50\n\"Skip Free Pages\" = 1\n" + SmallDevice() + kSocket), 2);
    // MatchesRegex has to match the whole text, so a warning about "Skip Free Pages" after the two
    // lines would fail this.
    EXPECT_THAT(m_err, MatchesRegex(kUnknownScheme));
}

TEST_F(CommandTest, PowersDownEvenWhenInitializeFails) {
    // The job fails before the chip is powered up; the debug text, asked for by the second
    // argument, must show the power-down all the same.
    EXPECT_EQ(RunJob("[settings]\n\"Bad block handling type\" = 50\n[device]\nblocks = 8\n" + kSocket, true), 2);
    EXPECT_THAT(m_err, AllOf(HasSubstr("StdNand::PowerDown"), Not(HasSubstr("StdNand::PowerUp"))));
}

TEST_F(CommandTest, PrintsTheDebugChannelWhenAsked) {
    EXPECT_EQ(RunJob(kSkip + SmallDevice() + kSocket, true), 0);
    // The pattern fixes the order too: the power-down comes before the destructor of BadBlockMgr.
    EXPECT_THAT(m_err, ContainsRegex("Received ptr to ProgAPI.*StdNand::PowerDown.*BadBlockMgr: dtor"));
}

TEST_F(CommandTest, WarnsOfSettingsThatNothingReadAndOfDevicesThatAreNotThere) {
    const std::string warning = "nandgang: warning: ";
    const std::string missing =
        "socket 4: " + (m_folder / "a.nand").string() + " does not exist: a fresh chip stands in\n";
    const std::string unread = "no part of the job read the setting \"Skip Free Page\"\n";
    // One letter short of "Skip Free Pages", the name that the second case shows to be read.
    const std::string misspelt = kSkip + "\"Skip Free Page\" = 1\n";
    const std::string read_first = "[[socket]]\nnumber = 1\n";
    // err is the whole error text, so an empty one demands silence. A missing device file is worth
    // a warning when a step looks at the chip before the job has programmed it; after an erase and
    // a program it is simply the file to be created.
    const struct {
        std::string job, err;
    } cases[] = {
        {"pattern_blocks = 2\n" + misspelt + SmallDevice() + kSocket, warning + unread},
        {"pattern_blocks = 2\n" + kSkip + "\"Skip Free Pages\" = 1\n" + SmallDevice() + kSocket, ""},
        {"operations = ['read']\n" + kSkip + SmallDevice() + kSocket + "file = 'a.nand'\n", warning + missing},
        {"operations = ['verify']\n" + misspelt + SmallDevice() + kSocket + "file = 'a.nand'\n",
         warning + missing + warning + unread},
        {"operations = ['erase', 'program', 'read']\n" + kSkip + SmallDevice() + kSocket + "file = 'a.nand'\n", ""},
        // A read takes only the first socket listed: the others of a copy are programmed before anything looks at
        // them, but a verify after the read does.
        {"operations = ['read', 'erase', 'program', 'verify']\n" + kSkip + SmallDevice() + read_first + kSocket +
             "file = 'a.nand'\n",
         ""},
        {"operations = ['read', 'verify']\n" + kSkip + SmallDevice() + read_first + kSocket + "file = 'a.nand'\n",
         warning + missing},
    };
    for (const auto& [job, err] : cases) {
        SCOPED_TRACE(job);
        // Jobs that program socket 4 create a.nand, and the cases after them need it absent again.
        std::filesystem::remove(m_folder / "a.nand");
        EXPECT_EQ(RunJob(job), 0);
        EXPECT_EQ(m_err, err);
    }
}

// A key may hold any character; a control character shows as the escape that TOML writes for it, and the key is
// named whole, in quotes unless it needs no escape and holds no space or dot.
TEST_F(CommandTest, NamesAKeyThatHoldsAControlCharacterWhole) {
    const std::string refused = (m_folder / "job.toml: ").string();
    const std::string unread = "nandgang: warning: no part of the job read the setting ";
    const std::string rest = SmallDevice() + kSocket;
    // Key names are fixed at the top level, in [device] and in a socket, so an unknown one is
    // refused with status 2. In [settings] these odd keys are accepted: a bad value still gives 2,
    // but a key that nothing reads costs a warning and leaves the status at 0.
    const struct {
        std::string job;
        int status;
        std::string err;
    } cases[] = {
        {"\"a\\u0000b\" = 1\n" + kSkip + rest, 2, refused + "\"a\\u0000b\": unknown key\n"},
        {"[\"a\\u0000b\"]\n" + kSkip + rest, 2, refused + "\"a\\u0000b\": unknown key\n"},
        {kSkip + "\"a\\u0000b\" = true\n" + rest, 2,
         refused + "settings.\"a\\u0000b\": must be a whole number or text\n"},
        {kSkip + "\"a\\u0000b\".c = 1\n" + rest, 2,
         refused + "settings.\"a\\u0000b\": must be a whole number or text\n"},
        {kSkip + "\"a\\u0000b\" = -2\n" + rest, 2,
         refused + "settings.\"a\\u0000b\": must be a whole number from -1 to 4294967295, not -2\n"},
        {kSkip + "\"a\\u0000b\" = 1\n" + rest, 0, unread + "\"a\\u0000b\"\n"},
        {kSkip + "\"\\b\\t\\n\\f\\r\\u0001\\u001F\\u007F\" = 1\n" + rest, 0,
         unread + "\"\\b\\t\\n\\f\\r\\u0001\\u001F\\u007F\"\n"},
        {kSkip + kSocket + SmallDevice("\"\\n\" = 1\n"), 2, refused + "device.\"\\n\": unknown key\n"},
        {kSkip + rest + "\"x\\u001Fy\" = 1\n", 2, refused + "socket[0].\"x\\u001Fy\": unknown key\n"},
        {kSkip + "\"é~\\\\\" = 1\n" + rest, 0, unread + "\"é~\\\\\"\n"},
        {"\"é~\\\\\" = 1\n" + kSkip + rest, 2, refused + "\"é~\\\\\": unknown key\n"},
        {"\"a b\" = 1\n" + kSkip + rest, 2, refused + "\"a b\": unknown key\n"},
    };
    for (const auto& [job, status, err] : cases) {
        SCOPED_TRACE(job);
        EXPECT_EQ(RunJob(job), status);
        EXPECT_EQ(m_err, err);
    }
}

// Whatever piece of the job a message quotes, an operation, a path, a key or what the parser saw, reaches the
// terminal with its control characters (C0, DEL and C1) escaped, and a quoted key reads back as the same key.
TEST_F(CommandTest, EscapesEveryTextOfTheJobThatAMessageQuotes) {
    const std::string refused = (m_folder / "job.toml: ").string();
    const std::string warning = "nandgang: warning: ";
    const std::string rest = kSkip + SmallDevice() + kSocket;
    const struct {
        std::string job;
        int status;
        std::string err;
    } cases[] = {
        {"operations = [\"er\\u007fase\"]\n" + rest, 2,
         refused + "operations[0]: must be erase, blank-check, program, verify or read, not er\\u007Fase\n"},
        {"operations = ['verify']\n" + rest + "file = \"x\\u001b[31mRED.nand\"\n", 0,
         warning + "socket 4: " + (m_folder / "x\\u001B[31mRED.nand").string() +
             " does not exist: a fresh chip stands in\n"},
        {"\"a\\u0085b\" = 1\n" + rest, 2, refused + "\"a\\u0085b\": unknown key\n"},
        {kSkip + "\"a\\\"\\tb\" = 1\n" + SmallDevice() + kSocket, 0,
         warning + "no part of the job read the setting \"a\\\"\\tb\"\n"},
        {"image = \"no\\u009bpe.bin\"\n" + rest, 2,
         refused + "image: " + (m_folder / "no\\u009Bpe.bin").string() + " does not exist\n"},
        // The parser's own message quotes what it saw.
        {"a = tru\x7F\n" + rest, 2,
         refused + "line 1, column 8: Error while parsing boolean: expected 'true', saw 'tru\\u007F'\n"},
    };
    for (const auto& [job, status, err] : cases) {
        SCOPED_TRACE(job);
        EXPECT_EQ(RunJob(job), status);
        EXPECT_EQ(m_err, err);
    }
}

TEST_F(CommandTest, LeavesEarlierFilesWholeWhenTheDiskIsFull) {
    Write("a.nand", Padded("", kDevice));
    const Files before = AllFiles();

    rlimit usual{};
    getrlimit(RLIMIT_FSIZE, &usual);
    // Half a device, 16896 bytes, is less than a.nand needs. The hard limit stays as it was, or an
    // unprivileged process could not raise the soft one again below.
    const rlimit small{kDevice / 2, usual.rlim_max};
    // A write past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error instead, as it does on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const int status = RunJob("pattern_blocks = 2\n" + kSkip + SmallDevice() + kSocket + "file = 'a.nand'\n");
    // Restored before the checks, so that nothing after this is held to the small limit.
    setrlimit(RLIMIT_FSIZE, &usual);

    EXPECT_EQ(status, 2);
    EXPECT_THAT(m_err, HasSubstr("a.nand: cannot be written"));
    // Names are compared as well as contents, so a half-written file left beside the old one would
    // fail this too.
    EXPECT_TRUE(AllFiles() == before);
}

// Beside the ends of the ranges, the characters next to them, the three that the parser takes for white space, and
// some of four bytes.
std::vector<char32_t> NonAsciiCharacters() {
    std::vector<char32_t> characters(std::begin(kUnclassedRangeEnds), std::end(kUnclassedRangeEnds));
    characters.insert(characters.end(), {0xA0, 0x49A, 0x2C5D, 0x3000, 0x3058, 0xFB25, 0xFEFF, 0x1F600, 0x10FFFF});
    return characters;
}

TEST_F(CommandTest, RefusesNonAsciiOutsideStringsAndCommentsWithItsPlace) {
    const std::string rest = kSkip + SmallDevice() + kSocket;
    struct Place {
        std::string before, after, where;
    };
    // Columns count characters, not bytes, and a byte order mark counts for none: in `x = 'é' '`
    // the é takes column 6 alone, so the character that follows is at 10. Some rows put it just
    // past a string's true end, as after the four quotes that close `"""a""""`, of which the first
    // is content. Others put it right behind a backslash, where it is no valid escape even inside
    // a string.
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
        {"x = 'é' '", "'\n", "line 1, column 10"},
        {"x = \"\"\"\\", "\"\"\"\n", "line 1, column 9"},
        {"x = \"é\\", "\"\n", "line 1, column 8"},
    };
    for (const char32_t code : NonAsciiCharacters()) {
        for (const auto& [before, after, where] : places) {
            SCOPED_TRACE(before + Utf8(code) + after);
            EXPECT_EQ(RunJob(before + Utf8(code) + after + rest), 2);
            EXPECT_THAT(m_err, StartsWith((m_folder / "job.toml: ").string() + where + ": "));
            // The job is refused before it runs, so no socket gets a result line.
            EXPECT_EQ(m_out, "");
        }
    }
}

TEST_F(CommandTest, RefusesInvalidUtf8WithItsPlace) {
    // In order: a lone continuation byte, an overlong form, a surrogate, a code point past
    // U+10FFFF, a sequence cut short, a byte that UTF-8 never uses, and a five-byte form. The
    // place is that of the first bad byte, and an é before it counts as one column.
    const std::pair<std::string, std::string> texts[] = {
        {"x = \"\x80\"\n", "line 1, column 6"},
        {"# \xC0\x80\n", "line 1, column 3"},
        {"x = 'a\xED\xA0\x80'\n", "line 1, column 7"},
        {"x = \"\"\"\n\xF4\x90\x80\x80\"\"\"\n", "line 2, column 1"},
        {"x = \"é\xE3\x81\"\n", "line 1, column 7"},
        {"\xEF\xBB\xBF# é \xFF\n", "line 1, column 5"},
        {"x = 1\xF8\x88\x80\x80\x80\n", "line 1, column 6"},
    };
    for (const auto& [text, where] : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RunJob(text + kSkip + kSocket), 2);
        EXPECT_EQ(m_err, (m_folder / "job.toml: ").string() + where + ": invalid UTF-8\n");
    }
}

// Where a value has a shape that the parser reads on past the place where TOML ends it, it must still meet no
// non-ASCII character.
TEST_F(CommandTest, RefusesTheRestOfAMisreadValueUnharmed) {
    const std::string tails[] = {"#", "\n\"", "[\"", "=\"", "{\"", "7:32:00[\"\"\""};
    for (const char32_t code : NonAsciiCharacters()) {
        for (const std::string& tail : tails) {
            // The space and the 0 after the date look like the start of a time, which can draw the
            // parser on into the tail. The tails bring in the marks of a comment, a string, a list
            // or a table, and the end of the line has quotes and brackets to close them.
            const std::string text = "a = 1979-05-27 0" + tail + Utf8(code) + "\"\"\" = 1]}\n";
            SCOPED_TRACE(text);
            EXPECT_EQ(RunJob(text + kSkip + kSocket), 2);
            // The place differs with the tail, so it is enough that one is named.
            EXPECT_THAT(m_err, AllOf(StartsWith((m_folder / "job.toml: line ").string()), HasSubstr(", column ")));
        }
    }
}

TEST_F(CommandTest, ReadsNonAsciiInStringsCommentsAndAByteOrderMark) {
    std::string all;
    for (const char32_t code : NonAsciiCharacters()) all += Utf8(code);
    // These strings end in ways that are easy to misjudge. In multi, the fourth quote at either
    // end is content, and the backslash swallows the line break and the indentation before x. In
    // the literal strings a backslash is an ordinary character. The 2000 dots in the comment must
    // not count as nesting, though as many in a key are refused in a later test.
    Write("job.toml", "\xEF\xBB\xBF# " + all + " \"'\n" + kSkip + "basic = \"" + all + "\\\"" + all + "\"\n" +
                          "literal = '" + all + "'\n" + "multi = \"\"\"\"" + all + "\\\n  x" + all + "\"\"\"\"\n" +
                          "multi_literal = '''\n'" + all + "'''' # " + all + "\n\"" + all + "\" = '\\'\n" +
                          "line_end = \"\"\"\\\n" + all + "\"\"\"\n" + "spaced = \"\"\"é\\ \t\r\n\n  " + all +
                          "b\"\"\"\n" + "path = 'C:\\" + all + "\\\"q\"'\n" + "lines = '''\n" + all +
                          "\\\n\"\"\"x\\'''\n" + "'" + all + "\"' = 2\n" + "# " + std::string(2000, '.') + "\n" +
                          kSocket);
    // The reader is called directly because the values of the settings are what is checked, and
    // the command's output does not list them.
    const sim::Job job = cli::ReadJobFile(m_folder / "job.toml");
    const sim::JobSettings expected{{sim::kSchemeSetting, 1U},
                                    {"basic", all + "\"" + all},
                                    {"literal", all},
                                    {"multi", "\"" + all + "x" + all + "\""},
                                    {"multi_literal", "'" + all + "'"},
                                    {all, "\\"},
                                    {"line_end", all},
                                    {"spaced", "é" + all + "b"},
                                    {"path", "C:\\" + all + "\\\"q\""},
                                    {"lines", all + "\\\n\"\"\"x\\"},
                                    {all + "\"", 2U}};
    EXPECT_TRUE(job.settings == expected);
}

// The parser reads the text with its non-ASCII characters escaped, and its complaint names the place in the file:
// that of the same text in ASCII.
TEST_F(CommandTest, NamesThePlaceOfTheParsersComplaintInTheJobFile) {
    // The error in these texts comes after an é, so escapes longer than the character would shift
    // its column if the place were not mapped back to the file.
    const std::string texts[] = {
        "x = \"é\" y\n",
        "x = 'é\"\\' y\n",
        "x = '''é\n\"é\"''' y\n",
        "# é\nx = \"\"\"é\\\n  é\"\"\" y\n",
        "x = [\"é\", 'é' y]\n",
        "\xEF\xBB\xBFx = 'é' y\n",
        "x = \"é\"\n[[\n",
        "read_to = '''é'''\"\n",
        "\"Note\" = '''é'''\"\"\n",
        "x = ['''é'''\"\", 1]\n",
        "x = 'é'\"\n",
        "'é'\"\" = 1\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::string ascii = text;
        // An é is two bytes in UTF-8 and an e is one, but either is one column, so both texts have
        // the same places.
        for (std::size_t at = 0; (at = ascii.find("é", at)) != ascii.npos;) ascii.replace(at, 2, "e");
        if (ascii.starts_with("\xEF\xBB\xBF")) ascii.erase(0, 3);
        ASSERT_EQ(RunJob(ascii), 2);
        const std::string complaint = m_err;
        // Without a place in the complaint, the comparison below would prove nothing.
        ASSERT_THAT(complaint, HasSubstr(", column "));
        EXPECT_EQ(RunJob(text), 2);
        EXPECT_EQ(m_err, complaint);
    }
}

// A statement's depth is counted over all its lines; a comment is no statement.
TEST_F(CommandTest, RefusesAStatementNestedTooDeep) {
    // Each line opens an inline table and a list.
    const auto nested = [](int lines, int dots) {
        // A bracket, a brace and a dot each add one to the depth, and a statement may reach 1000.
        // A line of the loop adds 1 + dots + 1, which is 42 with 40 dots; this first line adds 1.
        std::string text = "x = [\n";
        for (int line = 0; line < lines; ++line) {
            text += "{";
            for (int dot = 0; dot < dots; ++dot) text += "k.";
            text += "k = [\n";
        }
        for (int line = 0; line < lines; ++line) text += "]}";
        return text + "]\n";
    };
    const std::string too_deep = ": lists, inline tables and dotted keys nest too deep\n";
    // Twenty lines come to 1 + 20 * 42 = 841, which is allowed, so the complaint is about the key
    // and not the depth.
    EXPECT_EQ(RunJob(nested(20, 40) + kSkip + kSocket), 2);
    EXPECT_EQ(m_err, (m_folder / "job.toml: x: unknown key\n").string());
    // The deepest tree that a job can give: a table of 1000 levels that holds a statement as deep as it may be.
    std::string header = "[h";
    for (int dot = 0; dot < 999; ++dot) header += ".h";
    // Header and statement are counted apart: one bracket and 999 dots make 1000, and x makes 1 +
    // 23 * 42 = 967.
    EXPECT_EQ(RunJob(header + "]\n" + nested(23, 40) + kSkip + kSocket), 2);
    EXPECT_EQ(m_err, (m_folder / "job.toml: h: unknown key\n").string());
    EXPECT_EQ(RunJob(nested(30, 40) + kSkip + kSocket), 2);
    EXPECT_EQ(m_err, (m_folder / "job.toml: line 25, column 67").string() + too_deep);
    EXPECT_EQ(RunJob(nested(20, 999) + kSkip + kSocket), 2);
    EXPECT_EQ(m_err, (m_folder / "job.toml: line 2, column 1999").string() + too_deep);
}

TEST_F(CommandTest, RefusesAnInvalidJobInOneLineAndChangesNoFile) {
    Write("image.bin", SampleImage());
    // One byte more than the 33792 that the device holds.
    Write("huge.bin", Padded("", kDevice + 1));
    std::filesystem::create_symlink("image.bin", m_folder / "link.bin");
    // new.nand does not exist, so this link leads to nothing yet; a job that reads to it must
    // still be found to name the same file as its socket.
    std::filesystem::create_symlink("new.nand", m_folder / "link.nand");
    const Files before = AllFiles();

    // Text put before this is at the top level, and text put after it is in socket[0], whose table
    // is still open.
    const std::string sound = kSkip + SmallDevice() + kSocket + "file = 'new.nand'\n";
    // The second text must occur in the complaint. Several limits are tried one step outside:
    // pattern_blocks of 17 on 16 blocks, a range that ends at 16 where 15 is the last block, and
    // 0x100000000, one more than 4294967295. `./new.nand` and the two links need paths to be
    // compared by the file they lead to, not by their spelling.
    const std::pair<std::string, std::string> cases[] = {
        {"image = \n" + sound, "line 1"},
        {sound + "[\n", "line "},
        {"operations = [}\n" + sound, "line 1"},
        {"a" + std::string(2000, '.') + "\n" + sound, "line 1, column 1002: lists, inline tables and dotted keys"},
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
        // The first line break is the last character, so the complaint is a single line.
        EXPECT_EQ(m_err.find('\n'), m_err.size() - 1);
        EXPECT_EQ(m_out, "");
        // The job is refused before anything is saved, so new.nand must not have appeared either.
        EXPECT_TRUE(AllFiles() == before);
    }
}

}  // namespace
}  // namespace nandgang::test
