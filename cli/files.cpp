#include "cli/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <system_error>
#include <utility>

#include "cli/job_text.h"

namespace nandgang::cli {
namespace {

// Those of the file that is replaced, or else those that any new file would get.
mode_t PermissionsFor(const std::filesystem::path& place) {
    std::error_code absent;
    const std::filesystem::file_status status = std::filesystem::status(place, absent);
    if (!absent) return static_cast<mode_t>(status.permissions());
    const mode_t mask = umask(0);
    umask(mask);
    return DEFFILEMODE & ~mask;
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path place)
    : m_place(std::move(place)),
      m_temporary(m_place.string() + ".XXXXXX"),
      m_descriptor(mkstemp64(m_temporary.data())) {
    if (m_descriptor < 0) Fail();
    // Some file systems keep no permissions, which is no reason to give up.
    fchmod(m_descriptor, PermissionsFor(m_place));
}

OutputFile::~OutputFile() {
    if (m_descriptor >= 0) close(m_descriptor);
    if (!m_temporary.empty()) unlink(m_temporary.c_str());
}

void OutputFile::Fail() const {
    const int error = errno;
    throw std::system_error(error, std::generic_category(), ShownPath(m_place) + ": cannot be written");
}

void OutputFile::Write(ConstBytes bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(m_descriptor, bytes.data(), bytes.size());
        if (written < 0) Fail();
        bytes = bytes.subspan(written);
    }
}

void OutputFile::Close() {
    if (fsync(m_descriptor) != 0 || close(std::exchange(m_descriptor, -1)) != 0) Fail();
}

void OutputFile::MoveIntoPlace() {
    if (std::rename(m_temporary.c_str(), m_place.c_str()) != 0) Fail();
    m_temporary.clear();
}

void LoadDevice(const std::filesystem::path& path, sim::NandChip& chip) {
    const sim::Geometry& geometry = chip.Model().geometry;
    std::ifstream file(path, std::ios::binary);
    std::vector<u8> bytes(geometry.BlockBytes());
    for (u32 block = 0; block < geometry.blocks; ++block) {
        if (!file.read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes))) {
            throw std::runtime_error(ShownPath(path) + ": cannot be read");
        }
        for (u32 page = 0; page < geometry.pages_per_block; ++page) {
            chip.SetPage(block, page, Bytes(bytes).subspan(page * geometry.PageBytes(), geometry.PageBytes()));
        }
    }
}

void SaveDevice(const sim::NandChip& chip, OutputFile& file) {
    const sim::Geometry& geometry = chip.Model().geometry;
    std::vector<u8> bytes(geometry.BlockBytes());
    for (u32 block = 0; block < geometry.blocks; ++block) {
        for (u32 page = 0; page < geometry.pages_per_block; ++page) {
            std::ranges::copy(chip.Page(block, page), &bytes[page * geometry.PageBytes()]);
        }
        file.Write(bytes);
    }
}

void SaveImage(const sim::Image& image, OutputFile& file) {
    std::vector<u8> bytes(image.DeviceGeometry().BlockBytes());
    for (u32 block = 0; block < image.DeviceGeometry().blocks; ++block) {
        image.Copy(block * image.DeviceGeometry().BlockBytes(), bytes);
        file.Write(bytes);
    }
}

}  // namespace nandgang::cli
