/*
 * Makes up the image's bytes on request. Copy cuts a request at block boundaries and CopyFromBlock
 * takes each part from the file, the pattern or plain 0xFF; the patches go on last, over the whole
 * range. StoreBlock works the other way: it puts a block in a temporary file at its own offset and
 * sets the flag that sends later copies there. ImageWindow owns the buffer that such a range is
 * copied into.
 */
#include "sim/Image.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace nandgang::sim {
namespace {

// Call it straight after the failing call, while errno is still that call's.
[[noreturn]] void ThrowFileError(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// The SplitMix64 generator, whose outputs look unrelated even for neighbouring states.
u64 NextNoise(u64& state) {
    u64 value = state += 0x9E3779B97F4A7C15;
    value = (value ^ value >> 30) * 0xBF58476D1CE4E5B9;
    value = (value ^ value >> 27) * 0x94D049BB133111EB;
    return value ^ value >> 31;
}

}  // namespace

void FillWithPattern(Bytes main_area, u32 block, u32 page) {
    // Block 1, page 2 gives 0x0000000100000002. This state is itself the first word, so the page
    // begins 00 00 00 01 00 00 00 02; the noise starts with the second word.
    u64 state = u64{block} << 32 | page;
    u64 word = state;
    for (; main_area.size() >= sizeof word; main_area = main_area.subspan(sizeof word)) {
        const Bytes out = main_area.first<sizeof word>();
        StoreBe32(out, 0, static_cast<u32>(word >> 32));
        StoreBe32(out, 4, static_cast<u32>(word));
        word = NextNoise(state);
    }
}

Image::Image(ImageSource source, const Geometry& geometry)
    : m_source(std::move(source)),
      m_geometry(geometry),
      m_block_in_file(geometry.blocks),
      m_pattern_page(geometry.PageBytes(), kErasedByte) {
    u64 size = u64{m_source.pattern_blocks} * geometry.BlockBytes();
    if (!m_source.file.empty()) {
        m_file.reset(std::fopen(m_source.file.c_str(), "rb"));
        if (!m_file) ThrowFileError(m_source.file);
        size = std::filesystem::file_size(m_source.file);
        // A block that the file covers only in part counts as in the file: one byte more than a
        // block's worth sets the flags of blocks 0 and 1.
        for (u32 block = 0; block < geometry.blocks; ++block) {
            m_block_in_file[block] = u64{block} * geometry.BlockBytes() < size;
        }
    }
    // A patch beyond the end of the source makes the image longer, up to the size of the device.
    for (const ImagePatch& patch : m_source.patches) size = std::max(size, u64{patch.offset} + patch.bytes.size());
    m_size = static_cast<u32>(std::min(size, geometry.DeviceBytes()));
}

u32 Image::Copy(u32 offset, Bytes out) const {
    if (offset >= m_geometry.DeviceBytes()) return 0;
    const auto length = static_cast<u32>(std::min<u64>(out.size(), m_geometry.DeviceBytes() - offset));
    for (u32 done = 0; done < length;) {
        const u32 left_in_block = m_geometry.BlockBytes() - (offset + done) % m_geometry.BlockBytes();
        const u32 count = std::min(length - done, left_in_block);
        CopyFromBlock(offset + done, out.subspan(done, count));
        done += count;
    }
    ApplyPatches(offset, out.first(length));
    return length;
}

void Image::CopyFromBlock(u32 offset, Bytes out) const {
    // The fill has to come first: a read that meets the end of the file brings fewer bytes, and
    // the rest must show 0xFF.
    std::memset(out.data(), kErasedByte, out.size());
    const u32 block = offset / m_geometry.BlockBytes();
    if (m_block_in_file[block]) {
        if (pread64(fileno(m_file.get()), out.data(), out.size(), offset) < 0) ThrowFileError("reading the image");
    } else if (block < m_source.pattern_blocks) {
        CopyFromPattern(offset, out);
    }
}

void Image::CopyFromPattern(u32 offset, Bytes out) const {
    // Only the main area of this shared page is ever rewritten, so its spare area keeps the 0xFF
    // from the constructor.
    const Bytes page = m_pattern_page;
    u32 row = offset / m_geometry.PageBytes();
    for (u32 column = offset % m_geometry.PageBytes(); !out.empty(); column = 0, ++row) {
        FillWithPattern(page.first(m_geometry.main_bytes), row / m_geometry.pages_per_block,
                        row % m_geometry.pages_per_block);
        const std::size_t count = std::min(out.size(), page.size() - column);
        std::memcpy(out.data(), &page[column], count);
        out = out.subspan(count);
    }
}

void Image::ApplyPatches(u32 offset, Bytes out) const {
    for (const ImagePatch& patch : m_source.patches) {
        // With 50 bytes wanted from offset 100 and a 20-byte patch at 140, begin is 140 and end
        // 150: the patch's first 10 bytes go to out[40].
        const u32 begin = std::max(offset, patch.offset);
        const u64 end = std::min(u64{offset} + out.size(), u64{patch.offset} + patch.bytes.size());
        if (begin >= end) continue;
        std::memcpy(&out[begin - offset], &patch.bytes[begin - patch.offset], static_cast<u32>(end - begin));
    }
}

void Image::TakeContentsOf(Image other) {
    // Set before the move, which would otherwise bring the other image's size along.
    other.m_size = m_size;
    *this = std::move(other);
}

void Image::StoreBlock(u32 block, ConstBytes bytes) {
    if (IsErased(bytes)) return;
    if (!m_file) m_file.reset(std::tmpfile());
    // A write may take fewer bytes than it was given, so the loop goes on from where it stopped.
    for (u32 offset = block * m_geometry.BlockBytes(); !bytes.empty();) {
        const ssize_t written = m_file ? pwrite64(fileno(m_file.get()), bytes.data(), bytes.size(), offset) : -1;
        if (written < 0) ThrowFileError("the temporary file for the image that was read cannot be written");
        bytes = bytes.subspan(written);
        offset += static_cast<u32>(written);
    }
    m_block_in_file[block] = true;
}

ImagePageInfo ImageWindow::MoveTo(const Geometry& geometry, u32 first_block, u32 block_count) {
    const u32 size = block_count * geometry.BlockBytes();
    // A window of the same size keeps its buffer, and with it the old contents; another size
    // invalidates the pointers handed out before.
    if (size != m_size) m_bytes = AdoptBuffer(std::malloc(size));
    m_size = size;
    m_offset = first_block * geometry.BlockBytes();
    return {.image_p = m_bytes.get(),
            .image_last_p = m_bytes.get() + size - 1,
            .image_offset = m_offset,
            .first_block = first_block,
            .num_blocks = block_count};
}

}  // namespace nandgang::sim
