// A real file system's image goes onto a device and comes back, judged by Debian's mtd-utils.
#include <random>

#include "CommandTest.h"

namespace nandgang::test {
namespace {

constexpr std::size_t kMainBytes = 2048;
constexpr std::size_t kSpareBytes = 64;

class Jffs2 : public CommandTest {
protected:
    std::string Shell(const std::string& command) const {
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
    ASSERT_EQ(RunJob("image = 'image.bin'" + common + "bad_blocks = [1, 3, 4]"), 0) << m_err;
    ASSERT_EQ(RunJob("operations = ['read']\nread_to = 'back.bin'" + common), 0) << m_err;

    const std::vector<std::string> nodes = Dump("--datsize=2048 --oobsize=64 back.bin");
    EXPECT_THAT(nodes, testing::Contains(testing::HasSubstr("name firmware")));
    EXPECT_THAT(nodes, testing::Each(testing::Not(testing::HasSubstr("Wrong"))));
    EXPECT_EQ(nodes, Dump("fs.jffs2"));
}

}  // namespace
}  // namespace nandgang::test
