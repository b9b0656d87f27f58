// Device files and the image that was read. Both are the raw array: page after page, main area then spare area.
// Whatever fails here throws a std::runtime_error that names the file.
#pragma once

#include "sim/Image.h"

namespace nandgang::cli {

// A file that is written beside its place and then renamed, so that a full disk or a kill leaves the earlier
// file whole. It is removed unless it gets as far as MoveIntoPlace.
class OutputFile {
public:
    explicit OutputFile(std::filesystem::path place);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(ConstBytes bytes);
    void Close();
    void MoveIntoPlace();

private:
    [[noreturn]] void Fail() const;

    std::filesystem::path m_place;
    std::string m_temporary;
    int m_descriptor;
};

void LoadDevice(const std::filesystem::path& path, sim::NandChip& chip);
void SaveDevice(const sim::NandChip& chip, OutputFile& file);
void SaveImage(const sim::Image& image, OutputFile& file);

}  // namespace nandgang::cli
