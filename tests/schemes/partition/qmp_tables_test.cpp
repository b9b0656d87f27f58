// The multiple-partition schemes that write a bad-block table, and read it back from programmed devices.
#include "ecc/bb_map_rs10_ecc.h"
#include "ecc/gf_rs9_ecc.h"
#include "qmp_settings.h"
#include "support/expected_pages.h"

namespace nandgang::test {
namespace {

// Runs jobs of three partition schemes on simulated devices and compares the blocks, layouts and
// log lines with expected tables built here. A table gives a block two bits, lowest first and
// cleared when it is bad, so block b below 2048 sits in byte b / 4. LinearTable builds the
// expected page for the LinBBT and ECC_BBT schemes, MapPage the one for the mixed-style scheme.
// Tests of the read back first need a table on the device, from an earlier Run or from SetPage,
// before PowerUp or a second Run can find the bad blocks in it.
constexpr u32 kSector = 528;
// At two bits a block, 4096 blocks need 1024 bytes, so the table of this device takes the 512 data
// bytes of two sectors.
constexpr Geometry kLongDevice = WithBlocks(kDefaultDevice, 4096);

using ByteAt = std::pair<u32, u8>;

ByteVector ErasedPageWith(const std::vector<ByteAt>& bytes, u32 size = 2112) {
    ByteVector page(size, 0xFF);
    for (const auto& [offset, value] : bytes) page[offset] = value;
    return page;
}

// Expected page of a linear table. The header goes in before the loop because the ECC of a sector
// covers its first 519 bytes, the header of the first sector included. The nine ECC bytes then
// fill 519 to 527. A page of 2112 bytes has four such sectors, and those without entries still get
// their ECC.
ByteVector LinearTable(const ByteVector& header, const std::vector<ByteAt>& entries, u32 size = 2112) {
    ByteVector page = ErasedPageWith(entries, size);
    Put(page, 512, header);
    for (u32 at = 0; at < size; at += kSector) Put(page, at + 519, GfRs9Ecc(EccBlockAt<519>(page, at)));
    return page;
}

TEST(LinearBbt, TheLastPartitionCarriesEachDevicesTable) {
    SchemeRig rig(scheme::BBMgr_NFC_GMPF_LinBBT, QmpSettings({{0, 7, 2}, {8, 11, 2}}));
    ASSERT_TRUE(rig.Pattern(10).Socket(4).Socket(3, {5, 8, 11, 1030}).Run());
    EXPECT_THAT(rig.Read(4, 8, 0, 512, 16), SamePage(Hex("42 62 74 30 01 FF FF C8 7C A1 AC F5 D9 62 B7 EB")));
    // Block 5 is byte 1, bits 2 and 3: FF becomes F3. Blocks 8 and 11 share byte 2 and clear its
    // lowest and highest pair, giving 3C. Block 1030 is 257 * 4 + 2, so byte 257 becomes CF.
    const ByteVector table = LinearTable(Ascii("Bbt0\1"), {{1, 0xF3}, {2, 0x3C}, {257, 0xCF}});
    // With 8 and 11 bad, the partition's two image blocks land on 9 and 10. Both carry the table
    // in page 0, while page 1 still holds the image, shown by image block 9 on device block 10.
    EXPECT_THAT(rig.Page(3, 9, 0), SamePage(table));
    EXPECT_THAT(rig.Page(3, 10, 0), SamePage(table));
    EXPECT_THAT(rig.Page(3, 10, 1), SamePage(rig.ImagePage(9, 1)));
    EXPECT_THAT(rig.Layout(3, 0, 2), ElementsAre(0, 1, kErased));
    EXPECT_EQ(rig.Chip(3).ProgramCount(5), 2U) << "the fill with zeros";
}

// The header "Bbt0", 01, FF appears with the bytes of each pair exchanged, but block 5 still
// clears bits in byte 1, as on an 8-bit bus. The ECC is computed over the bytes in this exchanged
// form.
TEST(LinearBbt, SixteenBitsExchangeOnlyTheHeader) {
    SchemeRig rig(scheme::BBMgr_NFC_GMPF_LinBBT, QmpSettings({{0, 7, 1}, {8, 11, 1}}), kLargePage16);
    ASSERT_TRUE(rig.Socket(4, {5}).Run());
    EXPECT_THAT(rig.Page(4, 8, 0), SamePage(LinearTable(Ascii("bB0t\xFF\1"), {{1, 0xF3}})));
}

// One sector holds 512 * 4 = 2048 entries. Block 2047 is therefore the last that fits, in the top
// two bits of byte 511, and a device of 4096 blocks ends the job with error 553.
TEST(LinearBbt, ServesSmallPagesButNotMoreBlocksThanASectorDescribes) {
    const std::vector<Setting> settings = QmpSettings({{0, 7, 1}, {8, 11, 1}});
    SchemeRig rig(scheme::BBMgr_NFC_GMPF_LinBBT, settings, WithBlocks(kSmallPage8, 2048));
    ASSERT_TRUE(rig.Socket(4, {2047}).Run());
    EXPECT_THAT(rig.Page(4, 8, 0), SamePage(LinearTable(Ascii("Bbt0\1"), {{511, 0x3F}}, kSector)));
    EXPECT_TRUE(
        SchemeRig(scheme::BBMgr_NFC_GMPF_LinBBT, settings, kLongDevice).EndsInError(553, "at most 2048 blocks"));
}

// The limit of 2048 blocks applies only where a table is written: the same long device is accepted
// when there is just one partition, and its data stays unchanged.
TEST(LinearBbt, ASinglePartitionHasNoTable) {
    SchemeRig rig(scheme::BBMgr_NFC_GMPF_LinBBT, QmpSettings({{0, 7, 2}}), kLongDevice);
    ASSERT_TRUE(rig.Run());
    EXPECT_THAT(rig.Layout(4, 0, 2), ElementsAre(0, 1, kErased));
}

// Three data blocks at the bottom and a partition of the device's last eight blocks, as the tables
// must lie at the very end. The arithmetic is unsigned, so device_blocks must be at least 8.
std::vector<Setting> WithTablePartition(u32 device_blocks = 2048) {
    return QmpSettings({{0, 7, 3}, {device_blocks - 8, device_blocks - 1, 2}});
}

// The main table, signed "Bbt0", takes the highest good block and the mirror, signed "1tbB", the
// next good one below. Socket 3 has 2047 bad, so they move to 2046 and 2045. Socket 2 has 2045 and
// 2046 bad, so the main table stays in 2047 and the mirror drops to 2044.
TEST(MainAndMirror, TakeTheTwoHighestGoodBlocks) {
    SchemeRig rig(scheme::BBMgr_MPF_NFC_ECC_BBT, WithTablePartition());
    ASSERT_TRUE(rig.Socket(4).Socket(3, {1, 2047}).Socket(2, {2045, 2046}).Run());
    EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(0, 1, 2, 2046, 2047));
    EXPECT_THAT(rig.Read(4, 2047, 0, 512, 16), SamePage(Hex("42 62 74 30 01 FF FF C8 7C A1 AC F5 D9 62 B7 EB")));
    EXPECT_THAT(rig.Read(4, 2046, 0, 512, 16), SamePage(Hex("31 74 62 42 01 FF FF C8 2B 8B C6 30 9A EB 9B 35")));
    EXPECT_THAT(rig.Layout(3, 0, 3), ElementsAre(0, kBad, 1, 2));
    EXPECT_THAT(rig.Page(3, 2046, 0), SamePage(LinearTable(Ascii("Bbt0\1"), {{0, 0xF3}, {511, 0x3F}})));
    EXPECT_THAT(rig.Page(3, 2045, 0), SamePage(LinearTable(Ascii("1tbB\1"), {{0, 0xF3}, {511, 0x3F}})));
    // Blocks 2045 and 2046 are the two middle pairs of byte 511, so FF loses 0C and 30 and becomes
    // C3.
    EXPECT_THAT(rig.Page(2, 2047, 0), SamePage(LinearTable(Ascii("Bbt0\1"), {{511, 0xC3}})));
    EXPECT_THAT(rig.Page(2, 2044, 0), SamePage(LinearTable(Ascii("1tbB\1"), {{511, 0xC3}})));
    for (const char* line : {"Mapped socket: 3  BB/PP-table blocks to: 2046 ", "  2 1 2040 2047    2    2",
                             "SKT:3, Blocks mapped 1 --> 2", "ecc-SanityChk C8 7C A1 AC F5 D9 62 B7 EB"}) {
        EXPECT_TRUE(rig.Logged(line)) << line;
    }
}

// Block 3000 is entry 952 of the second sector: 952 / 4 = 238, and 528 + 238 = 766. On the 16-bit
// bus the entries are exchanged as well as the header, unlike in the LinBBT scheme: byte 766 moves
// to 767, and block 5 moves from byte 1 to byte 0.
TEST(MainAndMirror, TheSecondSectorDescribesBlocksFrom2048OnEitherBus) {
    SchemeRig narrow(scheme::BBMgr_MPF_NFC_ECC_BBT, WithTablePartition(4096), kLongDevice);
    ASSERT_TRUE(narrow.Socket(4, {3000}).Run());
    EXPECT_THAT(narrow.Page(4, 4095, 0), SamePage(LinearTable(Ascii("Bbt0\1"), {{766, 0xFC}})));

    SchemeRig wide(scheme::BBMgr_MPF_NFC_ECC_BBT, WithTablePartition(4096), WithBlocks(kLargePage16, 4096));
    ASSERT_TRUE(wide.Socket(4, {5, 3000}).Run());
    EXPECT_THAT(wide.Page(4, 4095, 0), SamePage(LinearTable(Hex("62 42 30 74 FF 01 C8"), {{0, 0xF3}, {767, 0xFC}})));
}

// With the setting at 1 the last partition is treated as plain data. Bad block 2045 pushes image
// blocks 2045 and 2046 up by one, and no table replaces them.
TEST(MainAndMirror, AnImageMayBringItsOwnTables) {
    SchemeRig rig(scheme::BBMgr_MPF_NFC_ECC_BBT, QmpSettings({{0, 7, 1}, {2045, 2047, 2}}));
    ASSERT_TRUE(rig.Set("BBT Enabled", 1).Pattern(2048).Socket(4, {2045}).Run());
    EXPECT_THAT(rig.Layout(4, 2045, 2047), ElementsAre(kBad, 2045, 2046));
}

// Two sectors of 528 bytes make the 1056 bytes a page must offer, and their 2 * 2048 entries set
// the limit of 4096 blocks. The overlap message also appears when an unused entry stands between
// two used ones, although the ranges 0 to 7 and 9 to 2047 share no block.
TEST(MainAndMirror, RefusesWhatLeavesNoRoomForThem) {
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_MPF_NFC_ECC_BBT, WithTablePartition(2040))
                    .EndsInError(553, "must end at the last block"));
    EXPECT_TRUE(
        SchemeRig(scheme::BBMgr_MPF_NFC_ECC_BBT, WithTablePartition(4096), kSmallPage8).EndsInError(553, "1056 bytes"));
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_MPF_NFC_ECC_BBT, WithTablePartition(8192), WithBlocks(kDefaultDevice, 8192))
                    .EndsInError(553, "4096 blocks"));
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_MPF_NFC_ECC_BBT, WithTablePartition())
                    .Set("BBT Enabled", 2)
                    .EndsInError(553, "BBT Enabled"));
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_MPF_NFC_ECC_BBT, QmpSettings({{0, 7, 1}, {7, 2047, 2}}))
                    .EndsInError(553, "Partition overlap."));
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_MPF_NFC_ECC_BBT, QmpSettings({{0, 7, 1}, {}, {9, 2047, 2}}))
                    .EndsInError(553, "Partition overlap."));
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_MPF_NFC_ECC_BBT, QmpSettings({{8, 7, 0}}))
                    .EndsInError(553, "Start address exceeds end address."));

    // A partition of one block passes the checks of the settings and fails only on the device:
    // main table and mirror need two good blocks, so even zero bad ones are too many.
    SchemeRig single(scheme::BBMgr_MPF_NFC_ECC_BBT, QmpSettings({{0, 7, 1}, {2047, 2047, 1}}));
    EXPECT_FALSE(single.Run());
    EXPECT_TRUE(single.Logged("Too many bad (0) blocks in partition 1 on DUT4"));
    EXPECT_THAT(single.FailedSockets(), ElementsAre(4));
}

// Detection 2 accepts two fresh devices in the first run and two programmed ones at the power up.
// Replacing only socket 3 with a fresh device mixes the two kinds; the fresh one is failed and
// socket 4 still passes.
TEST(MainAndMirror, AFreshDeviceBesideAProgrammedOneIsFailedInEverySet) {
    SchemeRig rig(scheme::BBMgr_MPF_NFC_ECC_BBT, WithTablePartition());
    ASSERT_TRUE(rig.Set("bad block detection", 2).Socket(4, {100}).Socket(3).Run());
    ASSERT_TRUE(rig.PowerUp());
    EXPECT_FALSE(rig.Socket(3, {1}).Run());
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));
    EXPECT_TRUE(rig.Passed(4));
    EXPECT_TRUE(rig.Logged("Fresh and Reprogram devices are mixed 3"));
}

TEST(MainAndMirror, ATableThatListsItsOwnBlockDoesNotMakeItBad) {
    SchemeRig rig(scheme::BBMgr_MPF_NFC_ECC_BBT, WithTablePartition());
    rig.Set("bad block detection", 1).SelectErase({{0, 7}}).Socket(4);
    // Byte 25 covers blocks 100 to 103. F4 holds 00 for block 100 and 01 for block 101, and only
    // the first is reported as bad. Byte 511 marks 2047, the block this table lies in, which is
    // left out of the count.
    rig.Chip(4).SetPage(2047, 0, LinearTable(Ascii("Bbt0\1"), {{25, 0xF4}, {511, 0x3F}}));
    ASSERT_TRUE(rig.PowerUp());
    EXPECT_TRUE(rig.Logged("Skt4 bad blocks= < 1> 100,"));
    // The job itself selects only 0 to 7 for erasing; the block with the table is added to that
    // selection.
    EXPECT_TRUE(rig.IsSelectedForErase(2047));
}

// The low bits of an attribute choose the style and the upper half is the number of bad blocks
// allowed. FFFF there sets no number, and the allowance then follows from the partition's size
// less its length.
constexpr u32 kNone = 0xFFFF0000;
constexpr u32 kSkip = 0xFFFF0001;
constexpr u32 kMapSkip = 0xFFFF0002;
constexpr u32 kMapNone = 0xFFFF0003;
constexpr u32 kNoPadding = 0x80;

// Adds an attribute to each partition given. The number in the name is index + 1 to match
// QmpSettings, which counts from 1; the unused entries it fills in get no attribute.
std::vector<Setting> Mixed(const std::vector<std::pair<QmpEntry, u32>>& partitions) {
    std::vector<QmpEntry> entries;
    for (const auto& partition : partitions) entries.push_back(partition.first);
    std::vector<Setting> settings = QmpSettings(entries);
    for (u32 index = 0; index < partitions.size(); ++index) {
        settings.emplace_back("QMP Partition " + std::to_string(index + 1) + " Attribute", partitions[index].second);
    }
    return settings;
}

// Expected page of a map. The ten ECC bytes at 518 cover only the 512 data bytes of their sector,
// so the signature at 514 is outside them. Bytes 512 and 513 stay free for other contents, and a
// page of more than one sector has a 1 in the first spare byte of the second.
ByteVector MapPage(std::string_view signature, const std::vector<ByteAt>& bytes, u32 size = 2112) {
    ByteVector page = ErasedPageWith(bytes, size);
    Put(page, 514, Ascii(signature));
    if (size > kSector) page[kSector + 512] = 1;
    for (u32 at = 0; at < size; at += kSector) Put(page, at + 518, BbMapRs10Ecc(EccBlockAt<512>(page, at)));
    return page;
}

std::vector<Setting> WithMapPartition(u32 device_blocks) {
    return Mixed({{{0, 7, 3}, kSkip}, {{device_blocks - 8, device_blocks - 1, 2}, kMapSkip}});
}

TEST(MixedStyle, EachPartitionHasItsOwnStyle) {
    SchemeRig rig(scheme::BBMgr_MixedStyleMPF,
                  Mixed({{{0, 3, 2}, kSkip}, {{4, 6, 3}, kNone}, {{7, 9, 2}, kMapNone}, {{2044, 2047, 2}, kMapSkip}}));
    rig.Pattern(10).Patch(2047, 0, 512, {0x12}).Patch(2047, 1, 0, {0x34}).Select({{0, 9}});
    ASSERT_TRUE(rig.Socket(4, {1, 5, 2047}).Socket(3, {8, 2046}).Run());
    // Skipping moves image block 1 past bad block 1. Under kNone nothing moves, so image block 5
    // is lost with its bad block and 6 stays in place. The map blocks 7 and 8 match no image
    // block.
    EXPECT_THAT(rig.Layout(4, 0, 9), ElementsAre(0, kBad, 1, kErased, 4, kBad, 6, kOther, kOther, kErased));
    EXPECT_THAT(rig.WrittenBlocks(3), ElementsAre(0, 1, 4, 5, 6, 7, 2045, 2047));

    // The highest good block takes the contents of image block 2047, so 2046 shows the patched 12
    // in byte 512 and the patched page 1. The second copy in 2045 does not have the 12. Both are
    // written although only 0 to 9 are selected.
    EXPECT_THAT(rig.Page(4, 2046, 0), SamePage(MapPage("Bbt0", {{0, 0xF3}, {1, 0xF3}, {511, 0x3F}, {512, 0x12}})));
    EXPECT_THAT(rig.Page(4, 2046, 1), SamePage(rig.ImagePage(2047, 1)));
    EXPECT_THAT(rig.Page(4, 2045, 0), SamePage(MapPage("1tbB", {{0, 0xF3}, {1, 0xF3}, {511, 0x3F}})));
    EXPECT_THAT(rig.Page(3, 2045, 0), SamePage(MapPage("1tbB", {{2, 0xFC}, {511, 0xCF}})));
    EXPECT_THAT(rig.Read(3, 7, 0, 0, 512), SamePage(rig.Read(3, 2045, 0, 0, 512)));
    EXPECT_THAT(rig.Read(3, 7, 0, kSector + 518, 10), SamePage(Hex("3F 27 56 F5 29 D8 61 D9 9D 14")));
}

// The exchange comes last, over the complete page, so the ECC belongs to the bytes in their order
// before it. In the linear tables the ECC is computed after the exchange.
TEST(MixedStyle, SixteenBitsExchangeTheWholeMapPage) {
    SchemeRig rig(scheme::BBMgr_MixedStyleMPF, WithMapPartition(2048), kLargePage16);
    ASSERT_TRUE(rig.Socket(4, {5}).Run());
    ByteVector expected = MapPage("Bbt0", {{1, 0xF3}});
    ReverseGroups(expected, 2);
    EXPECT_THAT(rig.Page(4, 2047, 0), SamePage(expected));
}

// The device hangs at block 1, which freezes the job early enough to show the order: 2047 is
// written, while block 0 and the second copy are not.
TEST(MixedStyle, TheHighestMapBlockIsWrittenFirst) {
    SchemeRig rig(scheme::BBMgr_MixedStyleMPF, WithMapPartition(2048));
    rig.Socket(4).Chip(4).Inject({.effect = sim::Fault::Effect::StaysBusy, .block = 1});
    EXPECT_FALSE(rig.Run());
    EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(2047));
}

// The length of a map partition sets the number of copies. With length 1 only the highest block,
// 7, is written, whether block 0 lies outside the partitions or is merely not selected.
TEST(MixedStyle, TheMapIsWrittenWhenBlockZeroIsNot) {
    SchemeRig outside(scheme::BBMgr_MixedStyleMPF, Mixed({{{1, 3, 1}, kSkip}, {{4, 7, 1}, kMapSkip}}));
    ASSERT_TRUE(outside.Run());
    EXPECT_THAT(outside.WrittenBlocks(4), ElementsAre(1, 7));

    SchemeRig deselected(scheme::BBMgr_MixedStyleMPF, Mixed({{{0, 3, 2}, kSkip}, {{4, 7, 1}, kMapSkip}}));
    ASSERT_TRUE(deselected.Select({{1, 1}}).Run());
    EXPECT_THAT(deselected.WrittenBlocks(4), ElementsAre(1, 7));
}

// Without padding the image holds just the two blocks of the first partition, so the second starts
// at image block 2. That one is padded to its four device blocks, 5 to 8, so the third starts at
// image block 6 and its highest block, 11, belongs to image block 8.
TEST(MixedStyle, PartitionsBehindOneWithoutPaddingKeepAllTheirData) {
    SchemeRig rig(scheme::BBMgr_MixedStyleMPF,
                  Mixed({{{0, 4, 2}, kSkip | kNoPadding}, {{5, 8, 3}, kSkip}, {{9, 11, 1}, kMapSkip}}));
    ASSERT_TRUE(rig.Pattern(12).Socket(4, {6}).Run());
    EXPECT_THAT(rig.Layout(4, 0, 11),
                ElementsAre(0, 1, kErased, kErased, kErased, 2, kBad, 3, 4, kErased, kErased, kOther));
    EXPECT_THAT(rig.Page(4, 11, 1), SamePage(rig.ImagePage(8, 1)));
    EXPECT_TRUE(
        rig.Logged("Partition#0: start = 0x0, end = 0x4, length = 0x2, (datafile start = #0) NO PADDING "
                   "style = 0x1, maxBB = #3 [IN BLOCK]\n"));
}

// The attribute 00020001 allows two bad blocks with style 1; the others allow 3 - 2 = 1. Socket 4
// stays within each limit. Sockets 3, 2 and 1 each exceed one, in the first, second and third
// partition. DUT1 in the message is socket 3.
TEST(MixedStyle, EachPartitionHasItsOwnAllowance) {
    SchemeRig rig(scheme::BBMgr_MixedStyleMPF,
                  Mixed({{{0, 9, 2}, 0x00020001}, {{10, 12, 2}, kSkip}, {{13, 15, 2}, kMapNone}}));
    rig.Set("QMP Partition 2 Style", 2).Pattern(12);
    rig.Socket(4, {1, 2, 10, 13}).Socket(3, {1, 2, 3}).Socket(2, {10, 11}).Socket(1, {13, 14});
    EXPECT_FALSE(rig.Run());
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(1, 2, 3));
    EXPECT_TRUE(rig.Logged("There are too many bad blocks(3) in partition#0 on DUT1, only #2 BB allowed\n"));
    EXPECT_THAT(rig.Layout(4, 10, 12), ElementsAre(kBad, 10, 11)) << "the setting Style counts for nothing";

    rig.EmptySockets().Socket(3, {1, 2, 3});
    // The separate maxBB setting takes precedence over the attribute: left unused, it lets the
    // same three bad blocks pass.
    EXPECT_TRUE(rig.Set("QMP Partition 1 maxBB", kUnused).Run());
}

TEST(MixedStyle, RefusesAnUnknownStyleBeforeAnythingIsWritten) {
    SchemeRig rig(scheme::BBMgr_MixedStyleMPF, Mixed({{{0, 1, 1}, kSkip}, {{2, 3, 1}, 0xFFFF0004}}));
    EXPECT_TRUE(rig.EndsInError(40));
    EXPECT_THAT(rig.WrittenBlocks(4), IsEmpty());
}

TEST(MixedStyle, AMapWithADamagedSectorIsNotTrusted) {
    SchemeRig rig(scheme::BBMgr_MixedStyleMPF, WithMapPartition(4096), kLongDevice);
    ASSERT_TRUE(rig.Socket(4, {3000}).Run());
    // FF in byte 766 would turn block 3000 good, but the sector's ECC no longer fits. The copy in
    // 4095 is intact and still supplies the entry.
    rig.Chip(4).SetByte(4094, 0, 766, 0xFF);
    ASSERT_TRUE(rig.Set("bad block detection", 1).PowerUp());
    EXPECT_TRUE(rig.Logged("Skt4 bad blocks= < 1> 3000,"));

    // With both copies damaged the power up fails, instead of going on with a map that lacks block
    // 3000.
    rig.Chip(4).SetByte(4095, 0, 766, 0xFF);
    EXPECT_FALSE(rig.PowerUp());
    EXPECT_TRUE(rig.Logged("BB mark style As error met\n"));
}

TEST(MixedStyle, ServesAShortSpareAreaAndALastPartitionWithoutEnd) {
    // An open end is accepted only in the last partition, as the second job shows with error 553.
    // Block 2 is bits 4 and 5 of byte 0, hence CF in the map on block 0.
    SchemeRig rig(scheme::BBMgr_MixedStyleMPF, Mixed({{{0, 1, 1}, kMapNone}, {{2, kUnused, 2}, kSkip | kNoPadding}}),
                  Geometry{64, 64, 2048, 32, 8, 4});
    ASSERT_TRUE(rig.Socket(4, {2}).Run());
    EXPECT_THAT(rig.Read(4, 0, 0, 0, 2), SamePage(Hex("CF FF")));
    EXPECT_THAT(rig.Layout(4, 2, 4), ElementsAre(kBad, 2, 3));

    EXPECT_TRUE(
        SchemeRig(scheme::BBMgr_MixedStyleMPF, Mixed({{{0, kUnused, 1}, kSkip | kNoPadding}, {{2, 3, 1}, kSkip}}))
            .EndsInError(553));
}

// Socket 3 has one good block left for two blocks of data, so it alone fails.
TEST(BlocksWithoutAPlace, DoNotEndTheJobOfTheOtherDevices) {
    for (u32 id : {scheme::BBMgr_MixedStyleMPF, scheme::BBMgr_NFC_GMPF_LinBBT}) {
        SchemeRig rig(id, QmpSettings({{0, 7, 1}, {2046, 2047, 2}}));
        EXPECT_FALSE(rig.Socket(4).Socket(3, {2046}).SelectAll().Run()) << id;
        EXPECT_TRUE(rig.Passed(4)) << id;
        EXPECT_THAT(rig.FailedSockets(), ElementsAre(3)) << id;
    }
}

// Device block 3 belongs to neither partition and reads back as erased. In the second partition
// bad block 4 shifts the data by one, so image block 5 is read from device block 6.
TEST(BlocksWithoutAPlace, AreLeftUnread) {
    for (u32 id : {scheme::BBMgr_MixedStyleMPF, scheme::BBMgr_NFC_GMPF_LinBBT}) {
        SchemeRig rig(id, QmpSettings({{0, 2, 2}, {4, 7, 2}}));
        ASSERT_TRUE(rig.Pattern(6).Socket(4, {1, 4}).Run()) << id;
        ASSERT_TRUE(rig.ReadBack(4, 10)) << id;
        EXPECT_EQ(rig.ReadBackBlock(1), 1) << id;
        EXPECT_EQ(rig.ReadBackBlock(3), kErased) << id;
        EXPECT_THAT(rig.ReadBackPage(5, 1), SamePage(rig.Page(4, 6, 1))) << id;
    }
}

// Wiping the marks after the first run leaves the tables as the only record of the bad blocks. The
// second run must read them and then place data and new tables around the same blocks. In the
// small-page case entry 3000 would be byte 750, beyond the 512 data bytes of one page, so the map
// cannot end with its first page.
TEST(TableReadBack, ASecondJobFindsTheBadBlocksInTheTablesAlone) {
    const struct {
        u32 id;
        Geometry geometry;
    } cases[] = {{scheme::BBMgr_MPF_NFC_ECC_BBT, kLongDevice},
                 {scheme::BBMgr_MPF_NFC_ECC_BBT, WithBlocks(kLargePage16, 4096)},
                 {scheme::BBMgr_MixedStyleMPF, kLongDevice},
                 {scheme::BBMgr_MixedStyleMPF, WithBlocks(kLargePage16, 4096)},
                 {scheme::BBMgr_MixedStyleMPF, kSmallPage8}};
    for (const auto& [id, geometry] : cases) {
        SCOPED_TRACE(testing::Message() << id << ", " << geometry.main_bytes << " bytes, " << geometry.bus_bits
                                        << " bits");
        SchemeRig rig(id, id == scheme::BBMgr_MPF_NFC_ECC_BBT ? WithTablePartition(4096) : WithMapPartition(4096),
                      geometry);
        rig.Set("Check BB Marker In DataFile", 0);
        ASSERT_TRUE(rig.Socket(4, {1, 3000, 4095}).Socket(3, {2, 2048}).Run());
        rig.WipeMarks(4, {1, 3000, 4095});
        rig.WipeMarks(3, {2, 2048});

        ASSERT_TRUE(rig.Set("bad block detection", 1).Run());
        EXPECT_TRUE(rig.Logged("Skt4 bad blocks= < 3> 1, 3000, 4095,"));
        EXPECT_TRUE(rig.Logged("Skt3 bad blocks= < 2> 2, 2048,"));
        EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(0, 2, 3, 4093, 4094));
        EXPECT_THAT(rig.WrittenBlocks(3), ElementsAre(0, 1, 3, 4094, 4095));

        EXPECT_FALSE(rig.Socket(4).Socket(3).PowerUp()) << "fresh devices have no table";
    }
}

}  // namespace
}  // namespace nandgang::test
