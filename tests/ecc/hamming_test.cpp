#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "ecc/fsmc_ecc.h"
#include "ecc/hamming_3b256.h"
#include "ecc/hamming_3b512.h"
#include "ecc/hamming_6b512w.h"
#include "ecc/icera_ecc.h"
#include "ecc/mtk_ecc.h"
#include "ecc/mx31_ecc.h"
#include "ecc/parity_bit.h"
#include "ecc/remap_table_ecc.h"
#include "ecc/xsr_ecc.h"
#include "samples.h"

namespace nandgang::test {
namespace {

constexpr bool kPlain = false;
constexpr bool kComplemented = true;

// The XOR of the data bits whose address has `value` in bit `address_bit`, worked out a bit at a time.
u32 SlowParity(ConstBytes data, u32 address_bit, u32 value) {
    u32 parity = 0;
    for (std::size_t address = 0; address < 8 * data.size(); ++address) {
        if ((address >> address_bit & 1) == value) parity ^= LowFirstBit(data, address);
    }
    return parity;
}

// The code that `layout` lists from bit 7 of the first byte on, in the notation of parity_core.h: Sk, Ck, the pair
// ak, or constant bits. Each parity is given for each of the planes in turn.
std::string Model(const std::vector<ConstBytes>& planes, const char* layout, bool complemented) {
    std::string bits;
    std::istringstream words(layout);
    for (std::string word; words >> word;) {
        const auto append = [&](u32 value) {
            const auto address_bit = static_cast<u32>(std::stoi(word.substr(1)));
            for (ConstBytes plane : planes) bits += SlowParity(plane, address_bit, value) != complemented ? '1' : '0';
        };
        if (word[0] == 'S' || word[0] == 'a') append(1);
        if (word[0] == 'C' || word[0] == 'a') append(0);
        if (word[0] == '0' || word[0] == '1') bits += word;
    }
    std::vector<u8> code;
    for (std::size_t at = 0; at < bits.size(); at += 8) {
        code.push_back(static_cast<u8>(std::stoi(bits.substr(at, 8), nullptr, 2)));
    }
    return Hex(code);
}

template <std::size_t kSize, typename Code>
void ExpectLayout(Code code, bool complemented, const char* layout) {
    for (const auto& block : RandomBlocks<kSize>()) {
        ASSERT_EQ(Hex(code(block)), Model({block}, layout, complemented)) << layout;
    }
}

// The layout is that of the odd and the even bits of the sector's 16-bit words.
template <typename Code>
void ExpectPlaneLayout(Code code, ByteOrder order, const char* layout) {
    for (const auto& sector : RandomBlocks<512>()) {
        std::array<u8, 256> odd{};
        std::array<u8, 256> even{};
        for (std::size_t index = 0; index < 256; ++index) {
            const u32 word = order == ByteOrder::Little ? LoadLe16(sector, 2 * index) : LoadBe16(sector, 2 * index);
            for (u32 bit = 0; bit < 16; ++bit) {
                (bit % 2 == 0 ? even : odd)[index] |= static_cast<u8>((word >> bit & 1) << bit / 2);
            }
        }
        ASSERT_EQ(Hex(code(sector)), Model({odd, even}, layout, kPlain)) << layout;
    }
}

TEST(Hamming3B512, FollowsItsLayout) {
    const char* layout = "a6 a5 a4 a3  a10 a9 a8 a7  a2 a1 a0 a11";
    ExpectLayout<512>([](EccSector data) { return EccGen3(data, false); }, kPlain, layout);
    ExpectLayout<512>(EccGen_S, kComplemented, layout);
    ExpectLayout<256>([](EccBlock<256> data) { return GenerateEcc(data); }, kComplemented, layout);
    ExpectLayout<8>([](EccBlock<8> data) { return GenerateEcc(data); }, kComplemented, layout);
    ExpectLayout<512>(make_ecc_512, kPlain, "a6 a5 C4 S4 C3 S3  a10 a9 a8 a7  a2 a1 a0 a11");
}

TEST(Hamming3B512, KnownValues) {
    EXPECT_EQ(Hex(EccGen3(Filled<512>(0xFF), false)), "00 00 00");
    EXPECT_EQ(Hex(EccGen3(OneByte<512>(0, 0x01), false)), "55 55 55");
    EXPECT_EQ(Hex(EccGen_S(Filled<512>(0xFF))), "FF FF FF");
    EXPECT_EQ(Hex(GenSTEcc512(OneByte<512>(1, 0x01))), "A9 AA AA");
    EXPECT_EQ(Hex(make_ecc_512(OneByte<512>(0, 0x01))), "5A 55 55");
    EXPECT_EQ(Hex(GenerateEcc(OneByte<256>(255, 0x80))), "55 55 56");
}

TEST(Hamming3B256, FollowsItsLayouts) {
    ExpectLayout<256>(Make3BYTEECC, kPlain, "a6 a5 a4 a3  a10 a9 a8 a7  a2 a1 a0 11");
    ExpectLayout<256>(Calculate_ecc_for_256B, kComplemented, "a10 a9 a8 a7  a6 a5 a4 a3  a2 a1 a0 11");
    ExpectLayout<256>(fnCalECCFor256Byte, kComplemented, "a6 a5 a4 a3  a10 a9 a8 a7  a2 a1 a0 11");
    ExpectLayout<128>([](EccBlock<128> data) { return tools_calculate_ecc(data); }, kPlain,
                      "00000000  00 a2 a1 a0  00 a9 a8 a7  a6 a5 a4 a3");
    ExpectLayout<4>([](EccBlock<4> data) { return tools_calculate_ecc(data); }, kPlain,
                    "00000000  00 a2 a1 a0  00000000  0000 a4 a3");
}

TEST(Hamming3B256, KnownValues) {
    EXPECT_EQ(Hex(Make3BYTEECC(Filled<256>(0xFF))), "00 00 03");
    EXPECT_EQ(Hex(Make3BYTEECC(OneByte<256>(0, 0x01))), "55 55 57");
    EXPECT_EQ(Hex(Calculate_ecc_for_256B(OneByte<256>(0, 0x01))), "AA AA AB");
    EXPECT_EQ(Hex(fnCalECCFor256Byte(Filled<256>(0xFF))), "FF FF FF");
    EXPECT_EQ(Hex(tools_calculate_ecc(OneByte<4>(3, 0x01))), "00 15 00 0A");
}

TEST(Hamming6B512W, FollowsItsLayouts) {
    const char* layout = "C3 C2 C1 C0  C7 C6 C5 C4  S0 C10 C9 C8  S4 S3 S2 S1  S8 S7 S6 S5  0000 S10 S9";
    ExpectPlaneLayout([](EccSector data) { return ECC_Monahans_6BYTE(data, 1); }, ByteOrder::Little, layout);
    ExpectPlaneLayout([](EccSector data) { return ECC_Monahans_6BYTE(data, 2); }, ByteOrder::Big, layout);
    ExpectPlaneLayout(EccCalculator, ByteOrder::Little,
                      "C3 C2 C1 C0  C7 C6 C5 C4  S0 C10 C9 C8  S4 S3 S2 S1  00000000 00000000");
    ExpectPlaneLayout(EccGen_IMI6B, ByteOrder::Little,
                      "11111111 11111111 11111111 11111111 11111111 11111111 11111111 11111111 "
                      "C7 C6 C5 C4  C3 C2 C1 C0  S4 S3 S2 S1  S0 C10 C9 C8  0000 S10 S9  S8 S7 S6 S5 "
                      "11111111 11111111");
}

TEST(Hamming6B512W, KnownValues) {
    EXPECT_EQ(Hex(ECC_Monahans_6BYTE(Filled<512>(0xFF), 1)), "00 00 00 00 00 00");
    EXPECT_EQ(Hex(ECC_Monahans_6BYTE(OneByte<512>(0, 0x01), 1)), "55 55 15 00 00 00");
    EXPECT_EQ(Hex(ECC_Monahans_6BYTE(OneByte<512>(0, 0x01), 2)), "45 55 15 04 00 00");
    EXPECT_EQ(Hex(ECC_Monahans_6BYTE(OneByte<512>(511, 0x80), 1)), "00 00 80 AA AA 0A");
    EXPECT_EQ(Hex(EccCalculator(OneByte<512>(6, 0x20))), "22 A8 2A A2 00 00");
}

TEST(Mx31Ecc, FollowsItsLayouts) {
    ExpectLayout<512>(make_ecc_512byte, kComplemented, "a7 a6 a5 a4  a11 a10 a9 a8  a3 a2 a1 a0");
    ExpectLayout<3>(make_ecc_3byte, kComplemented, "a2 a1 a0 a4  000000 a3");
    EXPECT_EQ(Hex(make_ecc_512byte(OneByte<512>(511, 0x80))), "55 55 55");
    EXPECT_EQ(LoadLe16(make_ecc_3byte(Filled<3>(0xFF))), 0x3FF);
    EXPECT_EQ(LoadLe16(make_ecc_3byte(OneByte<3>(0, 0x01))), 0x2AA);
    EXPECT_EQ(LoadLe16(make_ecc_3byte(OneByte<3>(2, 0x80))), 0x255);
}

TEST(MtkEcc, FollowsItsLayouts) {
    ExpectLayout<512>(GetECCVal, kPlain,
                      "C7 C6 C5 C4 C3 C2 C1 C0  0000 C11 C10 C9 C8  S7 S6 S5 S4 S3 S2 S1 S0  0000 S11 S10 S9 S8");
    ExpectLayout<256>(make_ecc_256_ECC2, kComplemented,
                      "0 C10 C9 C8 C7 C6 C5 C4  C3 C2 C1 C0 0 S10 S9 S8  S7 S6 S5 S4 S3 S2 S1 S0");
    ExpectLayout<8>(make_ecc_8_ECC2, kComplemented, "0 C6 C5 C4 C3 C2 C1 C0  0 S6 S5 S4 S3 S2 S1 S0");
    ExpectLayout<256>(WspChunkEcc, kPlain,
                      "S7 S6 S5 S4 S3 S2 S1 S0  00000 S10 S9 S8  C7 C6 C5 C4 C3 C2 C1 C0  00000 C10 C9 C8");
    EXPECT_EQ(Hex(make_ecc_256_ECC2(Filled<256>(0xFF))), "7F F7 FF");
    EXPECT_EQ(Hex(make_ecc_8_ECC2(Filled<8>(0xFF))), "7F 7F");
    EXPECT_EQ(Hex(WspChunkEcc(OneByte<256>(0, 0x01))), "00 00 FF 07");
}

TEST(XsrEcc, LayoutFollowsTheBusWidth) {
    ExpectLayout<512>([](EccSector data) { return GetSAMECC(data, 1); }, kComplemented,
                      "a8 a7 a6 a5  a0 a11 a10 a9  a4 a3 a2 a1");
    ExpectLayout<512>([](EccSector data) { return GetSAMECC(data, 2); }, kComplemented,
                      "a9 a8 a7 a6  a1 a0 a11 a10  a5 a4 a3 a2");
    EXPECT_EQ(Hex(GetSAMECC(OneByte<512>(1, 0x01), 1)), "AA AA 9A");
    EXPECT_EQ(Hex(GetSAMECC(OneByte<512>(1, 0x01), 2)), "AA AA A6");
}

TEST(FsmcEcc, PutsEachSectorsCodeInItsSlice) {
    auto main_area = OneByte<2048>(0, 0x01);
    main_area[512 + 1] = 0x01;
    main_area[2047] = 0x80;
    EXPECT_EQ(Hex(MakeSTMEcc(main_area)),
              "FF FF AA AA AA FF FF FF FF FF FF FF FF FF FF FF "
              "FF FF A9 AA AA FF FF FF FF FF FF FF FF FF FF FF "
              "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF "
              "FF FF 55 55 55 FF FF FF FF FF FF FF FF FF FF FF");
}

TEST(RemapTableEcc, FollowsItsLayouts) {
    ExpectLayout<512>(Make4BYTEECC, kComplemented, "a6 a5 C4 S4 C3 S3  a10 a9 a8 a7  a2 a1 a0 a11  a11 a11 0000");
    ExpectLayout<4>(Make2BYTEECC, kComplemented, "a4 a3 a2 a1  a0 111100");

    const auto erased = Make4BYTEECC(Filled<512>(0xFF));
    EXPECT_EQ(Hex(erased), "FF FF FF F0");
    EXPECT_EQ(Hex(Make2BYTEECC(erased)), "FF FC");
    const auto one_bit = Make4BYTEECC(OneByte<512>(0, 0x01));
    EXPECT_EQ(Hex(one_bit), "A5 AA AA A0");
    EXPECT_EQ(Hex(Make2BYTEECC(one_bit)), "FC FC");
}

TEST(IceraEcc, MatchesAByteByByteModel) {
    for (const auto& chunk : RandomBlocks<528>()) {
        u32 lines = 0;
        u32 columns = 0;
        for (u32 offset = 0; offset < chunk.size(); ++offset) {
            if (std::popcount(chunk[offset]) % 2 == 1) lines ^= offset;
            columns ^= chunk[offset];
        }
        const auto parity = [&](auto... bits) { return ((columns >> bits) ^ ...) & 1; };
        const u32 expected = lines << 4 | parity(0, 2, 3, 5) << 3 | parity(0, 1, 2, 4, 6) << 2 |
                             parity(1, 3, 4, 7) << 1 | parity(0, 1, 5, 6, 7);
        ASSERT_EQ(LoadLe16(mphalnand_ECCCalculate(chunk)), expected);
    }
}

TEST(ParityBit, MakesTheCountOfOnesOdd) {
    for (ParityBitForm form : {ParityBitForm::Setting, ParityBitForm::Clearing}) {
        EXPECT_EQ(InsertParityBit<31>(0, form), 0x80000000U);
        EXPECT_EQ(InsertParityBit<31>(1, form), 1U);
        EXPECT_EQ(InsertParityBit<15>(0x8000, form), 0x8000U);
        EXPECT_EQ(InsertParityBit<15>(0x10001, form), 0x18001U);
    }
    EXPECT_EQ(InsertParityBit<15>(0x8001, ParityBitForm::Setting), 0x8001U);
    EXPECT_EQ(InsertParityBit<15>(0x8001, ParityBitForm::Clearing), 0x0001U);
}

}  // namespace
}  // namespace nandgang::test
