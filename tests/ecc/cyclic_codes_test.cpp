#include <gtest/gtest.h>

#include <string_view>

#include "ecc/bb_map_rs10_ecc.h"
#include "ecc/crc16.h"
#include "ecc/crc32.h"
#include "ecc/gf_rs10_ecc.h"
#include "ecc/gf_rs9_ecc.h"
#include "ecc/pocketmory_bch.h"
#include "samples.h"

namespace nandgang::test {
namespace {

// Field arithmetic by shifts alone, so that it shares nothing with the module's tables.
struct SlowField {
    u32 polynomial;

    u32 TimesAlphaTo(u32 element, u32 exponent) const {
        for (; exponent > 0; --exponent) element = std::min(element << 1, element << 1 ^ polynomial);
        return element;
    }

    // A codeword, given from its highest power down, is zero at every root of the generator.
    void ExpectRoots(const std::vector<u32>& codeword, u32 first_exponent, u32 last_exponent) const {
        for (u32 exponent = first_exponent; exponent <= last_exponent; ++exponent) {
            u32 syndrome = 0;
            for (u32 symbol : codeword) syndrome = TimesAlphaTo(syndrome, exponent) ^ symbol;
            EXPECT_EQ(syndrome, 0U) << "at alpha^" << exponent;
        }
    }
};

// The symbol whose bit 0 is bit `start` of a stream.
template <typename Stream>
u32 SymbolAt(Stream stream, std::size_t start, u32 width) {
    u32 symbol = 0;
    for (u32 bit = 0; bit < width; ++bit) symbol |= stream(start + bit) << bit;
    return symbol;
}

std::vector<u8> BytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(GfRs10Ecc, KnownValues) {
    EXPECT_EQ(Hex(GfRs10Ecc(Filled<520>(0xFF))), "0A DD C5 F4 61 41 F2 CB");
    auto unit = Filled<520>(0x00);
    std::fill(unit.begin() + 512, unit.end(), kErasedByte);
    EXPECT_EQ(Hex(GfRs10Ecc(unit)), "00 BC BB E2 7D CD D3 B5");
}

TEST(GfRs10Ecc, HasNoSyndrome) {
    for (auto unit : RandomBlocks<520>()) {
        const auto code = GfRs10Ecc(unit);
        ReverseGroups(unit, 4);
        const auto data_bit = [&](std::size_t index) { return HighFirstBit(unit, index); };
        const auto code_bit = [&](std::size_t index) { return HighFirstBit(code, index); };

        std::vector<u32> codeword;
        for (std::size_t i = 0; i < unit.size(); ++i) codeword.push_back(SymbolAt(data_bit, 8 * i, 8) << 2);
        for (std::size_t i = 0; i < 6; ++i) codeword.push_back(SymbolAt(code_bit, 4 + 10 * i, 10));
        SlowField{0x409}.ExpectRoots(codeword, 0, 5);
    }
}

TEST(GfRs9Ecc, KnownValues) {
    auto sector = Filled<519>(0xFF);
    EXPECT_EQ(Hex(GfRs9Ecc(sector)), "FF FF FF FF FF FF FF FF FF");
    std::ranges::copy(BytesOf("Bbt0\1"), sector.begin() + 512);
    EXPECT_EQ(Hex(GfRs9Ecc(sector)), "C8 7C A1 AC F5 D9 62 B7 EB");
    std::ranges::copy(BytesOf("1tbB\1"), sector.begin() + 512);
    EXPECT_EQ(Hex(GfRs9Ecc(sector)), "C8 2B 8B C6 30 9A EB 9B 35");
}

TEST(GfRs9Ecc, HasNoSyndrome) {
    for (const auto& sector : RandomBlocks<519>()) {
        const auto code = GfRs9Ecc(sector);
        const auto data_bit = [&](std::size_t index) { return index < 8 * 519 ? LowFirstBit(sector, index) ^ 1 : 0; };
        const auto code_bit = [&](std::size_t index) { return LowFirstBit(code, index) ^ 1; };

        std::vector<u32> codeword;
        for (std::size_t i = 0; i < 462; ++i) codeword.push_back(SymbolAt(data_bit, 9 * i, 9));
        for (std::size_t i = 0; i < 8; ++i) codeword.push_back(SymbolAt(code_bit, 9 * i, 9));
        SlowField{0x211}.ExpectRoots(codeword, 1, 8);
    }
}

TEST(BbMapRs10Ecc, KnownValue) {
    EXPECT_EQ(Hex(BbMapRs10Ecc(Filled<512>(0xFF))), "3F 27 56 F5 29 D8 61 D9 9D 14");
}

TEST(BbMapRs10Ecc, HasNoSyndrome) {
    for (const auto& sector : RandomBlocks<512>()) {
        const auto code = BbMapRs10Ecc(sector);
        const auto code_bit = [&](std::size_t index) { return LowFirstBit(code, index); };

        std::vector<u32> codeword(sector.begin(), sector.end());
        for (std::size_t power = 8; power-- > 0;) codeword.push_back(SymbolAt(code_bit, 10 * power, 10));
        SlowField{0x409}.ExpectRoots(codeword, 1, 8);
    }
}

TEST(PocketMoryBch, KnownValues) {
    EXPECT_EQ(Hex(PocketMoryBch(Filled<512>(0xFF))), "D7 EC 33 C6 69 53 80");
    EXPECT_EQ(Hex(PocketMoryBch(BytesOf("abc"))), "86 94 10 26 25 40 C0");
    EXPECT_EQ(Hex(PocketMoryBch(OneByte<512>(511, 0x01))), "E7 B2 86 27 E4 5F E8");
}

TEST(PocketMoryBch, HasNoSyndrome) {
    for (const auto& sector : RandomBlocks<512>()) {
        const auto code = PocketMoryBch(sector);
        std::vector<u32> codeword;
        for (std::size_t bit = 0; bit < 8 * sector.size(); ++bit) codeword.push_back(HighFirstBit(sector, bit));
        for (std::size_t bit = 0; bit < 53; ++bit) codeword.push_back(HighFirstBit(code, bit));
        SlowField{0x201B}.ExpectRoots(codeword, 0, 8);
    }
}

TEST(Crc16, CheckValues) {
    using enum MTH_crc_opt_type;
    const auto digits = BytesOf("123456789");
    EXPECT_EQ(MTH_crc16_blk_update(digits, 0xFFFF, Reflected), 0x6F91);
    EXPECT_EQ(MTH_crc16_blk_update(digits, 0xFFFF, HighBitFirst), 0x29B1);
    EXPECT_EQ(MTH_crc16_blk_update(digits, 0, HighBitFirst), 0x31C3);
    EXPECT_EQ(MTH_crc16_blk_update({}, 0x1234, Reflected), 0x1234);
}

TEST(Crc32, CheckValues) {
    auto data = BytesOf("123456789");
    data.resize(13);
    EXPECT_EQ(calc_crc(data), 0xFC891918U);
    EXPECT_EQ(calc_crc(BytesOf("123456789\xFF\xFF\xFF\xFF")), 0x0376E6E7U);  // CRC-32/MPEG-2
    EXPECT_EQ(calc_crc(BytesOf("\x12\x34")), 0x12340000U);
}

TEST(Crc32, MatchesARegisterThatShiftsTheMessageIn) {
    for (const auto& page : RandomBlocks<512>()) {
        u32 remainder = ~LoadBe32(page);
        for (std::size_t bit = 32; bit < 8 * page.size(); ++bit) {
            remainder = (remainder << 1 | HighFirstBit(page, bit)) ^ (remainder >> 31 != 0 ? 0x04C11DB7 : 0);
        }
        ASSERT_EQ(calc_crc(page), ~remainder);
    }
}

}  // namespace
}  // namespace nandgang::test
