/*
 * Checks the constant records that are compiled into the module, and the functions that read them.
 * The load records are compared byte by byte, because their layout and byte order must not depend
 * on the build. The device records are checked through FindSector and the decoded flag words, and
 * finally field by field against those of the simulator.
 */
#include <gmock/gmock.h>

#include "devices/SAM_K9F2G08U0A_TSOP48.h"
#include "frame/DeviceRecords.h"
#include "frame/load_records.h"
#include "platform/bytes.h"
#include "sim/SimulatedDevice.h"

namespace nandgang::test {
namespace {

using namespace std::string_literals;

template <typename Record>
std::string BytesOf(const Record& record) {
    return {reinterpret_cast<const char*>(&record), sizeof(record)};
}

// Fills up with zero bytes; a text longer than the size would be cut.
std::string Padded(std::string text, std::size_t size) {
    text.resize(size);
    return text;
}

TEST(LoadRecords, TheConfigurationIsBigEndianOnEveryBuild) {
    const std::string bytes = BytesOf(lm_configuration);
    ASSERT_EQ(bytes.size(), 4164U);
    // The s suffix keeps the zero bytes, at the first of which a plain literal would end. Bytes 4
    // to 7 hold 0x1000, the 4096 bytes of the text area, and bytes 8 to 11 hold 0x10E, the 270
    // bytes of it in use.
    EXPECT_EQ(bytes.substr(0, 20), Padded("\x2B\xAD\x4A\xDA\0\0\x10\0\0\0\x01\x0E"s, 20));
    EXPECT_EQ(bytes.substr(24, 44), std::string(12, '\0') + Padded("OSE load module", 32));
    EXPECT_THAT(bytes.substr(68), testing::StartsWith("OSE_LM_IDENTITY=6677018D\n"));
    // The last line is 24 characters long and ends at byte 270 of the text area, which starts at
    // 68; zeros must fill the rest up to 4096.
    EXPECT_EQ(bytes.substr(68 + 270 - 24), Padded("OSE_LM_MAIN_PRIORITY=20\n", 4096 - 270 + 24));

    // Bytes 20 to 23 are left out of the fixed comparisons above, as they depend on the build: the
    // record's own address if relocatable, otherwise 0.
    const u32 own_address = LoadBe32({reinterpret_cast<const u8*>(bytes.data()), bytes.size()}, 20);
    EXPECT_EQ(own_address,
              LoadModuleConfiguration::kRelocatable ? reinterpret_cast<std::uintptr_t>(&lm_configuration) : 0);
}

TEST(LoadRecords, TheSignatureDescribesTheBuild) {
    const std::string bytes = BytesOf(algo_signature);
    // Read as a C string, the lines stop at the first zero. Padding them again and comparing the
    // whole record proves that nothing follows them.
    const std::string lines = &bytes[40];
    EXPECT_EQ(bytes, Padded(Padded("Tessmark Corporation Algorithm", 40) + lines, 1052));
    EXPECT_THAT(lines, testing::MatchesRegex("OS=OSE 4\\.3\\.1\n"
                                             "Compiler=[A-Za-z]+ [0-9.]+\n"
                                             "Builddate=[A-Z][a-z]{2} [0-9]{2} [0-9]{4} [0-9:]{8}\n"
                                             "Encryption=1\n"
                                             "Signature=[0-9A-F]{44}"));
}

TEST(DeviceRecords, SectorGroupsAreWalkedToTheirEnd) {
    constexpr DEVSECTORGROUPS kGroups[] = {{0, 0x21000, 1024}, {0x1'0000'0000, 0x800000, 1024}, {0, 0, 0}};
    const auto extent = [&](u32 sector) {
        const SectorExtent found = FindSector(kGroups, sector);
        return std::pair<u64, u32>(found.address, found.size);
    };
    // Sector 1023 is the last of the first group: 1023 * 0x21000 = 0x83DF000. Sector 2047 is
    // number 1023 of the second: 0x100000000 + 1023 * 0x800000 = 0x2FF800000, which needs 64 bits.
    // Sector 2048 meets the closing group and gives zeros.
    EXPECT_THAT(extent(1023), testing::Pair(0x83DF000U, 0x21000U));
    EXPECT_THAT(extent(1024), testing::Pair(0x1'0000'0000U, 0x800000U));
    EXPECT_THAT(extent(2047), testing::Pair(0x2'FF80'0000U, 0x800000U));
    EXPECT_THAT(extent(2048), testing::Pair(0U, 0U));

    // A size of 0 ends the walk even though the count is 2; otherwise sector 2 would be found at
    // 0x200.
    constexpr DEVSECTORGROUPS kEndedBySize[] = {{0x100, 0, 2}, {0x200, 0x10, 8}};
    EXPECT_EQ(FindSector(kEndedBySize, 2).address, 0U);
}

TEST(DeviceRecords, TheFieldsOfTheFlagWordsAreDecoded) {
    // Bits are set in all three words here, yet they must not disturb the plain results.
    constexpr DEVPARMS kPlain{.FlagsA = 0x00300001, .FlagsB = 0x7F, .FlagsC = 0x1077};
    EXPECT_EQ(kPlain.ReadyBit(), 0x40);
    EXPECT_EQ(kPlain.PollDelayMicroseconds(), 0U);
    EXPECT_EQ(kPlain.DieCount(), 1U);

    constexpr DEVPARMS kSpecial{.FlagsA = 0x00D00000, .FlagsB = 0x300, .FlagsC = 0x1300};
    EXPECT_EQ(kSpecial.ReadyBit(), 0x20);
    EXPECT_EQ(kSpecial.PollDelayMicroseconds(), 350U);
    EXPECT_EQ(kSpecial.DieCount(), 4U);
}

// A job without a [device] runs the simulator's records for the default geometry, not the device file's: the two
// must describe the same chip, or the tests would pass on a device that this build does not serve. The host's own
// words and the pin table are the device file's alone.
TEST(DeviceRecords, TheSimulatorDescribesTheDefaultDeviceAsTheDeviceFileDoes) {
    const sim::SimulatedDevice simulated{sim::Geometry{}};
    const DEVPARMS& parms = device::_parms;
// A macro, because the field is needed both as a member of two objects and as text that names it
// in a failure. It is defined anew below for the other pair of records.
#define EXPECT_SAME(field) EXPECT_EQ(simulated.parms.field, parms.field) << #field
    EXPECT_SAME(AdapterNo);
    EXPECT_SAME(MfgId);
    EXPECT_SAME(DevId);
    EXPECT_SAME(DataWidth);
    EXPECT_SAME(DeviceBytes);
    EXPECT_SAME(NumSectors);
    EXPECT_SAME(Supply1Level);
    EXPECT_SAME(Supply2Level);
    EXPECT_SAME(Supply3Level);
    EXPECT_SAME(EraseTimeout);
    EXPECT_SAME(ProgTimeout);
    EXPECT_SAME(BBMarkPos);
    EXPECT_SAME(FlagsA);
    EXPECT_SAME(FlagsB);
    EXPECT_SAME(FlagsC);
#undef EXPECT_SAME

    const StdNandParamsPins& nand = device::alg_params;
#define EXPECT_SAME(field) EXPECT_EQ(simulated.nand.field, nand.field) << #field
    EXPECT_SAME(DevBlocks);
    EXPECT_SAME(NumBlocks);
    EXPECT_SAME(PagesPerBlock);
    EXPECT_SAME(BlkBadMax);
    EXPECT_SAME(PageMainSize);
    EXPECT_SAME(SpareSize);
    EXPECT_SAME(AleStyle);
    EXPECT_SAME(ReadTimeout);
    EXPECT_SAME(ResetTimeout);
    EXPECT_SAME(PinWE);
    EXPECT_SAME(PinRE);
    EXPECT_SAME(PinALE);
    EXPECT_SAME(PinCLE);
    EXPECT_SAME(PinCE);
    EXPECT_SAME(PinSE);
    EXPECT_SAME(BBTypeSettingName);
    EXPECT_SAME(SectorOffset);
    EXPECT_SAME(WaitStates);
#undef EXPECT_SAME

    // Asserted, since the loop indexes both tables by the size of one.
    ASSERT_EQ(simulated.sectors.size(), device::_sects.size());
    for (std::size_t block = 0; block < device::_sects.size(); ++block) {
        EXPECT_EQ(simulated.sectors[block].SectorStart, device::_sects[block].SectorStart) << block;
        EXPECT_EQ(simulated.sectors[block].SectorEnd, device::_sects[block].SectorEnd) << block;
    }
}

}  // namespace
}  // namespace nandgang::test
