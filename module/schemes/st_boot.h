// Targets that boot through ST's flash controller: an X-Loader in blocks 0 to 3, whose page 1 says where the next
// stages lie, and image pages that are patched for each device and so need new sector codes.
#pragma once

#include "bbm/BlockMap.h"
#include "bbm/pages.h"

namespace nandgang {

inline constexpr BlockRange kXLoaderBlocks{0, 4};

// The target counts addresses in blocks of 64 pages of 2048 bytes.
inline constexpr u32 kStBlockBytes = 0x20000;

constexpr bool IsXLoaderHeader(u32 blk, u32 page) {
    return kXLoaderBlocks.Contains(blk) && page == 1;
}

// Whether the device's pages are those that the controller's codes are laid out for.
bool HasFsmcPages(const BadBlockMgr& device);

// The boot ROM knows no bad blocks: fails a device once for each that it has among the X-Loader's.
void CheckXLoaderBlocks(BadBlockMgr& scheme);

// Gives a page, in the target's byte order, a spare area that holds its sector codes and nothing else.
void WriteFsmcSpare(const BadBlockMgr& scheme, Bytes page);

// Serves each DUT a copy of the image's page that `patch(dut, copy)` has changed. The patch sees the page as the
// target does: with its byte pairs exchanged, which makes the fields little-endian.
template <typename Patch>
ServedPage ServeFsmcPatched(const BadBlockMgr& scheme, DutPages& work, ConstBytes image_page, Patch patch) {
    return work.ServeOverlaid(image_page, [&](u32 dut, Bytes copy) {
        ReverseGroups(copy, 2);
        patch(dut, copy);
        WriteFsmcSpare(scheme, copy);
        ReverseGroups(copy, 2);
    });
}

// How one target's X-Loader header is brought in line with a device's block map.
struct XLoaderHeader {
    u32 named_block;  // the logical block whose place block 0's header gives
    u32 most_records;
    bool ends_at_empty_record;

    void Patch(const BadBlockMgr& scheme, const BlockMap& map, u32 dut, u32 blk, Bytes page) const;
};

}  // namespace nandgang
