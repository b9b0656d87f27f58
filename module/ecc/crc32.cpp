#include "ecc/crc32.h"

#include "ecc/remainder_table.h"

namespace nandgang {
namespace {

constexpr auto crctab = HighBitFirstTable<u32>(0x04C11DB7);

}  // namespace

u32 calc_crc(ConstBytes data) {
    std::array<u8, sizeof(u32)> tail{};
    const std::size_t divided = data.size() - std::min(data.size(), tail.size());
    std::ranges::copy(data.subspan(divided), tail.begin());
    return ~DivideHighBitFirst(crctab, ~u32{0}, data.first(divided)) ^ LoadBe32(tail);
}

}  // namespace nandgang
