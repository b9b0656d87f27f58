#include "ecc/crc16.h"

#include "ecc/remainder_table.h"

namespace nandgang {
namespace {

constexpr std::array<u16, 256> ReflectedTable(u16 polynomial) {
    std::array<u16, 256> table{};
    for (std::size_t byte = 0; byte < table.size(); ++byte) {
        u16 remainder = static_cast<u16>(byte);
        for (int bit = 0; bit < 8; ++bit) remainder = remainder >> 1 ^ ((remainder & 1) != 0 ? polynomial : 0);
        table[byte] = remainder;
    }
    return table;
}

constexpr auto crc_tbl_1021 = HighBitFirstTable<u16>(0x1021);
constexpr auto crc_tbl_8408 = ReflectedTable(0x8408);

}  // namespace

u16 MTH_crc16_blk_update(ConstBytes data, u16 crc, MTH_crc_opt_type option) {
    if (option == MTH_crc_opt_type::HighBitFirst) return DivideHighBitFirst(crc_tbl_1021, crc, data);

    for (u8 byte : data) crc = crc >> 8 ^ crc_tbl_8408[static_cast<u8>(crc ^ byte)];
    return crc;
}

}  // namespace nandgang
