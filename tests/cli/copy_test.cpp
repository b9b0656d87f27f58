// Copies made from the read file of a device that passed, as a production line makes them.
#include <filesystem>

#include "CommandTest.h"
#include "platform/bytes.h"
#include "support/examples.h"

namespace nandgang::test {
namespace {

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

}  // namespace
}  // namespace nandgang::test
