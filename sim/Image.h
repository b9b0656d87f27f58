// The host's image: as large as the device, and 0xFF wherever its source has nothing. Bytes are made or
// fetched when they are asked for, so an image takes next to no memory.
#pragma once

#include <cstdio>
#include <memory>

#include "platform/ProgAPI.h"
#include "platform/bytes.h"
#include "sim/HostMemory.h"
#include "sim/Job.h"

namespace nandgang::sim {

// The main area of a page of the built-in pattern: its block and page numbers, each in 32 bits with the high
// byte first, and then noise that is different for every page.
void FillWithPattern(Bytes main_area, u32 block, u32 page);

// Whatever reaches a file throws std::system_error when that fails.
class Image {
public:
    Image(ImageSource source, const Geometry& geometry);

    // The size of the user's data.
    u32 Size() const { return m_size; }
    const Geometry& DeviceGeometry() const { return m_geometry; }

    // Copies as many bytes as the device-sized image has from `offset` on, and answers how many that were.
    u32 Copy(u32 offset, Bytes out) const;

    // Builds up, block by block, an image that has no source.
    void StoreBlock(u32 block, ConstBytes bytes);

    // The size stays that of the user's data.
    void TakeContentsOf(Image other);
    // As a read file is, the image is then as large as the device.
    void TakeDeviceSize() { m_size = static_cast<u32>(m_geometry.DeviceBytes()); }

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    void CopyFromBlock(u32 offset, Bytes out) const;
    void CopyFromPattern(u32 offset, Bytes out) const;
    void ApplyPatches(u32 offset, Bytes out) const;

    ImageSource m_source;
    Geometry m_geometry;
    std::unique_ptr<std::FILE, FileCloser> m_file;  // the source's, or a temporary one with the stored blocks
    std::vector<bool> m_block_in_file;
    mutable std::vector<u8> m_pattern_page;
    u32 m_size = 0;
};

// The buffer in which one range of an image after another is handed to the module. It is exactly as long as
// the range, so that a sanitizer sees an overrun.
class ImageWindow {
public:
    // The contents are undefined until Fill.
    ImagePageInfo MoveTo(const Geometry& geometry, u32 first_block, u32 block_count);
    void Fill(const Image& image) { image.Copy(m_offset, {m_bytes.get(), m_size}); }

private:
    HostBuffer m_bytes;
    u32 m_size = 0;
    u32 m_offset = 0;
};

}  // namespace nandgang::sim
