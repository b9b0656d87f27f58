// The page matcher that the scheme tests compare with: what it tells of a mismatch.
#include "support/SamePage.h"

namespace nandgang::test {
namespace {

TEST(SamePage, NamesTheFirstAndLastDifferenceAndShowsBothSidesAroundTheFirst) {
    std::vector<u8> expected(2112, 0xFF);
    std::vector<u8> actual = expected;
    // The window opens 8 bytes before the first difference, at 2050 - 8 = 2042, and shows 24
    // bytes, with the bracket in front of offset 2050.
    actual[2050] = 0x7F;
    // Offset 2100 lies behind the window, which ends at 2065, so the summary line alone tells of
    // it.
    actual[2100] = 0x00;
    EXPECT_EQ(PageDifference(actual, expected),
              "2 of 2112 bytes differ, the first at offset 2050 (0x802), the last at 2100 (0x834)\n"
              "from offset 2042:\n"
              "  actual   FF FF FF FF FF FF FF FF[7F FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF\n"
              "  expected FF FF FF FF FF FF FF FF[FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF\n");
    EXPECT_THAT(actual, testing::Not(SamePage(expected)));
    EXPECT_THAT(expected, SamePage(std::vector<u8>(2112, 0xFF)));
}

TEST(SamePage, CountsMissingBytesAndLeavesThemBlank) {
    const std::vector<u8> expected{1, 2, 3, 4};
    // Offset 2 differs in value; offset 3 has no actual byte, which counts as a difference too.
    // The window starts at 0, since it cannot reach 8 bytes back.
    const std::vector<u8> shorter{1, 2, 9};
    EXPECT_EQ(PageDifference(shorter, expected),
              "2 of 4 bytes differ, the first at offset 2 (0x2), the last at 3 (0x3); it has 3 bytes\n"
              "from offset 0:\n"
              "  actual   01 02[09\n"
              "  expected 01 02[03 04\n");
}

}  // namespace
}  // namespace nandgang::test
