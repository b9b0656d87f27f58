#include "schemes/st_boot.h"

#include "ecc/fsmc_ecc.h"

namespace nandgang {
namespace {

constexpr u32 kNamedBlockAt = 16;
constexpr u32 kFirstRecordAt = 256;
constexpr u32 kRecordBytes = 32;
constexpr u32 kErasedWord = 0xFFFFFFFF;

}  // namespace

bool HasFsmcPages(const BadBlockMgr& device) {
    return device.m_mainarea_sz_bytes == kFsmcMainBytes && device.m_spare_sz_bytes >= kFsmcSpareBytes;
}

void CheckXLoaderBlocks(BadBlockMgr& scheme) {
    for (u32 dut : kDuts) {
        for (u32 left = scheme.BadBlocks(dut).CountIn(kXLoaderBlocks); left > 0; --left) {
            scheme.FailDut(dut, "XLoader block are bad in socket %u \n", SocketOfDut(dut));
        }
    }
}

void WriteFsmcSpare(const BadBlockMgr& scheme, Bytes page) {
    PageWriter writer(scheme, page);
    writer.At(kFsmcMainBytes).Copy(MakeSTMEcc(writer.Sector<kFsmcMainBytes>()));
    writer.Fill(kErasedByte, scheme.m_spare_sz_bytes - u32{kFsmcSpareBytes});
}

//   16-19        in block 0: a physical block
//   256 + 32k    record k, whose first word is a byte address, counted from the start of this very page
void XLoaderHeader::Patch(const BadBlockMgr& scheme, const BlockMap& map, u32 dut, u32 blk, Bytes page) const {
    PageWriter fields(scheme, page);
    if (blk == 0) fields.At(kNamedBlockAt).U32(map.Get(dut, named_block));

    const u32 own_address = blk * kStBlockBytes + u32{kFsmcMainBytes};
    for (u32 record = 0; record < most_records; ++record) {
        const u32 at = kFirstRecordAt + record * kRecordBytes;
        const u32 offset = PageReader(scheme, page).U32(at);
        if (ends_at_empty_record && (offset == 0 || offset == kErasedWord)) break;

        const u32 target = (own_address + offset) / kStBlockBytes;
        const u32 place = map.Get(dut, target);
        if (place != kNoBlock) fields.At(at).U32(offset + (place - target) * kStBlockBytes);
    }
}

}  // namespace nandgang
