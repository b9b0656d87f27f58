// Real file systems' images go onto a device and come back, made and judged by Debian's mtd-utils.
#include <random>

#include "CommandTest.h"
#include "sim/NandChip.h"
#include "support/SchemeRig.h"

namespace nandgang::test {
namespace {

constexpr std::size_t kMainBytes = 2048;
constexpr std::size_t kSpareBytes = 64;

class Jffs2 : public CommandTest {
protected:
    std::string Shell(const std::string& command) const {
        // The redirection is appended to the caller's text, so in a compound command it binds to
        // the last part alone, while the PATH addition serves the first.
        const std::string line = "cd '" + m_folder.string() + "' && PATH=$PATH:/usr/sbin " + command + " >output 2>&1";
        EXPECT_EQ(std::system(line.c_str()), 0) << command << ": " << Read("output");
        return Read("output");
    }

    // The lines on nodes, and those that complain of a wrong magic number or check sum.
    std::vector<std::string> Dump(const std::string& arguments) const {
        std::vector<std::string> lines;
        std::istringstream dump(Shell("jffs2dump -c " + arguments));
        for (std::string line; std::getline(dump, line);) {
            if (line.find("node at") != line.npos || line.find("Wrong") != line.npos) lines.push_back(line);
        }
        return lines;
    }

    // Noise does not compress, so these fill five blocks.
    void MakeFiles() const {
        std::filesystem::create_directory(m_folder / "root");
        // The default seed gives the same bytes in each run, and one generator for all three files
        // makes them differ from each other.
        std::mt19937 noise;
        for (const std::string name : {"kernel", "library", "firmware"}) {
            std::string bytes(200'000, '\0');
            for (char& byte : bytes) byte = static_cast<char>(noise());
            Write("root/" + name, bytes);
        }
    }
};

std::string WithSpareAreas(const std::string& main_areas) {
    std::string pages;
    for (std::size_t at = 0; at < main_areas.size(); at += kMainBytes) {
        // append() stops at the end of the string, so the input has to be whole pages, or the last
        // spare area would follow a short page.
        pages.append(main_areas, at, kMainBytes).append(kSpareBytes, '\xFF');
    }
    return pages;
}

TEST_F(Jffs2, SurvivesTheWayAroundBadBlocks) {
    MakeFiles();
    Shell("mkfs.jffs2 --root=root --eraseblock=128KiB --no-cleanmarkers --pad --output=fs.jffs2");
    Write("image.bin", WithSpareAreas(Read("fs.jffs2")));

    const std::string common = R"(
        [settings]
        "Bad block handling type" = 1
        [device]
        blocks = 16
        max_bad_blocks = 4
        [[socket]]
        number = 2
        file = "device.nand"
    )";
    // The image's five blocks must pass over 1, 3 and 4 and land on 0, 2, 5, 6 and 7. The last key
    // goes into the socket table that common leaves open.
    ASSERT_EQ(RunJob("image = 'image.bin'" + common + "bad_blocks = [1, 3, 4]"), 0) << m_err;
    // This job lists no bad blocks: it has to find them in the device file that the first job
    // saved.
    ASSERT_EQ(RunJob("operations = ['read']\nread_to = 'back.bin'" + common), 0) << m_err;

    const std::vector<std::string> nodes = Dump("--datsize=2048 --oobsize=64 back.bin");
    // Keeps the next two checks from passing on an empty dump.
    EXPECT_THAT(nodes, testing::Contains(testing::HasSubstr("name firmware")));
    EXPECT_THAT(nodes, testing::Each(testing::Not(testing::HasSubstr("Wrong"))));
    EXPECT_EQ(nodes, Dump("fs.jffs2"));
}

// The recipe of docs/job-file.md for a UBI image, on the default device.
TEST_F(Jffs2, UbiImageKeepsItsFreePagesUnprogrammed) {
    MakeFiles();
    Write("ubinize.cfg", "[rootfs]\nmode=ubi\nimage=fs.ubifs\nvol_id=0\nvol_type=dynamic\nvol_name=rootfs\n");
    // An erase block holds 128 KiB, less one 2048-byte page for each of UBI's two headers: 131072
    // - 4096 = 126976 bytes for the file system.
    Shell("mkfs.ubifs -r root -m 2048 -e 126976 -c 64 -o fs.ubifs");
    Shell("ubinize -o fs.ubi -m 2048 -p 128KiB -s 2048 ubinize.cfg");
    // Perl reads records of 2048 bytes and adds 64 bytes of 0xFF to each. The closing `true` takes
    // Shell's redirection, which would otherwise override the one to image.bin.
    Shell(R"(perl -pe 'BEGIN { $/ = \2048 } $_ .= "\xff" x 64' fs.ubi > image.bin && true)");
    const std::string image = Read("image.bin");
    ASSERT_TRUE(image == WithSpareAreas(Read("fs.ubi")));

    sim::Job job;
    job.image.file = m_folder / "image.bin";
    job.settings = {{sim::kSchemeSetting, 1U}, {"Skip Free Pages", 1U}};
    job.sockets = {{.number = 4, .bad_blocks = {1, 3}}};
    SchemeRig rig(job);
    ASSERT_TRUE(rig.Run());

    constexpr std::size_t kPageBytes = kMainBytes + kSpareBytes;
    const std::string blank(kPageBytes, '\xFF');
    u32 written_pages = 0;
    for (std::size_t at = 0; at < image.size(); at += kPageBytes)
        written_pages += image.compare(at, kPageBytes, blank) != 0;
    u32 programs = 0;
    for (u32 block = 0; block < 2048; ++block) programs += rig.Chip(4).ProgramCount(block);
    // Programming the blank pages too would raise the first total above the second.
    EXPECT_EQ(programs, written_pages);
    // More than half of the image must be blank, or the check above would say little.
    EXPECT_LT(written_pages, image.size() / kPageBytes / 2);

    const auto blocks = static_cast<u32>(image.size() / kPageBytes / 64);
    ASSERT_TRUE(rig.ReadBack(4, blocks));
    for (u32 block = 0; block < blocks; ++block) {
        for (u32 page = 0; page < 64; ++page) {
            // Block 1, page 2 is page 66 of the image, at 66 * 2112 = 139392. Bad blocks 1 and 3
            // do not shift this, as the read-back is in image order.
            const std::size_t at = (block * 64 + page) * kPageBytes;
            ASSERT_TRUE(rig.ReadBackPage(block, page) ==
                        ByteVector(image.begin() + at, image.begin() + at + kPageBytes))
                << block << "/" << page;
        }
    }
}

}  // namespace
}  // namespace nandgang::test
