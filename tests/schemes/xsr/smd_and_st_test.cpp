// GBBM 2.2 in the SMD image format, and XSR behind ST's X-Loader.
#include "ecc/xsr_ecc.h"
#include "support/expected_pages.h"
#include "support/gbbm2.h"
#include "support/st_boot.h"

namespace nandgang::test::gbbm2 {
namespace {

// Runs bad-block schemes on simulated chips and compares the pages they write with expected pages
// built by hand. A test creates a SchemeRig from a scheme, settings and a geometry, marks bad
// blocks per socket, calls Run, then inspects layouts, control blocks, failed sockets or log text.
// The SmdImage tests start from SmdSettings and the StXsr tests from rows that Rows turns into
// settings. In both groups Twice lays out the control pages of large-page devices. Bad blocks and
// patches have to be set before Run, since the checks read what that run left behind.
constexpr u32 kSmd = scheme::BBMgr_GBBM22_SMDImageFormat;
constexpr u32 kAmax = scheme::BBMgr_GBBM22_AMAX;
constexpr u32 kStXsr = scheme::BBMgr_STM_XSR;

std::vector<Setting> SmdSettings() {
    std::vector<Setting> settings = Settings();
    settings.insert(settings.end(), {{"NumOfPartEntry", 2}, {"EPIAID", 0x11223344}, {"EPIASize", 504}});
    return settings;
}

// The spare bytes are eight marker bytes, with 0xFE at index 5, followed by the code computed over
// the main bytes.
Sector SmdSector(const ByteVector& main) {
    return {main, Join({Hex("FF FF FF FF FF FE FF FF"), Code(main, true)})};
}

// Describes one 2048-byte page, so the first and last page of the run are equal. Each sector is
// stored in two copies side by side: the first at columns 0 and 512, the second at 1024 and 1536.
PageRun Twice(u32 page, const Sector& first, const Sector& second) {
    return {page, page, {first, first, second, second}};
}

TEST(SmdImage, WritesBothUpcbBlocksWithTheEpiaOnLargeNarrowPages) {
    for (u32 id : {kSmd, kAmax}) {
        SchemeRig rig(id, SmdSettings(), kNarrow2048);
        rig.Set("EPIAInf1", "AB").Set("EPIAInf2", std::string(300, 'x'));
        ASSERT_TRUE(WithTwoChips(rig).Run());
        for (u32 socket : {4, 3}) {
            EXPECT_THAT(Target{1}.Read(rig, socket, {240, 255}, BlockRun(0, 8)), ElementsAre(0, 1, 2, 3, 4, 5, 6, 7));
        }
        // Blocks 2 and 5 are bad and stay unwritten. Their replacements are 252 and 245, because a
        // map entry holds an offset into the reserve at 240: {2, 12} gives 240 + 12 and {5, 5}
        // gives 240 + 5.
        EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(0, 1, 3, 4, 6, 7, 243, 244, 245, 252, 254));

        // The ID and the size 504 (0x1F8) are little-endian and take 8 bytes. Two text fields of
        // 252 bytes fill the sector: "AB" is padded with zeros and the 300 characters are cut to
        // 252.
        const Sector epia =
            SmdSector(Join({Hex("44 33 22 11 F8 01 00 00 41 42"), ByteVector(250, 0), ByteVector(252, 'x')}));
        const Sector sequel = SmdSector(Bms({}));
        const PageRun unlocked = Twice(1, SmdSector(Bms({5, 5})), sequel);
        ExpectBlock(rig, kNarrow2048, 243, {Twice(0, SmdSector(Pcb("ULOCKPCH", 244)), epia), unlocked});
        ExpectBlock(rig, kNarrow2048, 244, {Twice(0, SmdSector(Pcb("ULOCKPCH", 243)), epia), unlocked});
        ExpectBlock(rig, kNarrow2048, 254,
                    {Twice(0, SmdSector(Pcb("LOCKPCHD", 253)), SmdSector(TwoPartitions())),
                     Twice(1, SmdSector(Bms({2, 12})), sequel)});

        // Without the second text its field is zero-filled. It starts at 1024 + 8 + 252, in the
        // first copy of the sector.
        ASSERT_TRUE(rig.Unset("EPIAInf2").Run());
        EXPECT_THAT(rig.Read(4, 243, 0, 1024 + 260, 252), Each(0));
    }
}

TEST(SmdImage, OnAWideBusTheCodeCoversTheExchangedSector) {
    // Bytes are swapped in pairs before the code is computed, so the code matches the order on the
    // chip. The 0xFE marker moves from index 5 to 4 for the same reason.
    const auto exchanged = [](const ByteVector& main) -> Sector {
        return {Reversed(main, 2), Join({Hex("FF FF FF FF FE FF FF FF"), Code(Reversed(main, 2), true)})};
    };
    SchemeRig rig(kSmd, SmdSettings(), kWide2048);
    ASSERT_TRUE(WithTwoChips(rig).Run());
    // "ULOCKPCH" followed by 01 00 reads as "LUCOPKHC" and 00 01 once each pair is swapped.
    EXPECT_THAT(rig.Read(4, 243, 0, 0, 10), SamePage(Hex("4C 55 43 4F 50 4B 48 43 00 01")));
    // Here the second half of page 0 has no EPIA, and only one UPCB is written, although it still
    // names 244 as its partner.
    ExpectBlock(rig, kWide2048, 243,
                {Twice(0, exchanged(Pcb("ULOCKPCH", 244)), {}), Twice(1, exchanged(Bms({5, 5})), exchanged(Bms({})))});
    EXPECT_EQ(rig.BlockAt(4, 244), kErased);
}

TEST(SmdImage, SmallPagesHaveOneUpcbAndNoEpia) {
    SchemeRig narrow(kSmd, SmdSettings(), kNarrow512);
    ASSERT_TRUE(WithTwoChips(narrow).Run());
    // A 512-byte page holds one sector, so copies are repeated over pages: the UPCB on 0 and 1,
    // the map on 4 to 31. Pages 2 and 3 are not listed for this block.
    ExpectBlock(narrow, kNarrow512, 243,
                {{0, 1, {Addressed(Pcb("ULOCKPCH", 244), "00 1E 00")}}, {4, 31, {Addressed(Bms({5, 5}), "02 1E 00")}}});
    EXPECT_EQ(narrow.BlockAt(4, 244), kErased);

    SchemeRig wide(kSmd, SmdSettings(), kWide1024);
    ASSERT_TRUE(WithTwoChips(wide).Run());
    const Sector lpcb = Marked(Pcb("LOCKPCHD", 253));
    const Sector table = Marked(TwoPartitions());
    const Sector map = Marked(Bms({2, 12}));
    ExpectBlock(wide, kWide1024, 254, {{0, 0, {lpcb, lpcb}}, {1, 1, {table, table}}, {2, 3, {map, map}}}, 2);
}

// The reserve ends exactly at the end of a 1024-block device: 700 + 324 = 1024. The caller's rig
// is changed and returned for chaining.
SchemeRig& WithLargeReserve(SchemeRig& rig) {
    return rig.Set({{"RBA area: Start block", 700}, {"RBA area: Number of blocks", 324}});
}

// A sector holds a 4-byte head and 127 entries of 4 bytes, 512 in all, so two sectors give 254.
// Socket 3 fills them exactly and socket 2, with 255 bad blocks, is one over.
TEST(SmdImage, AMapRunsOnIntoItsSecondSectorUpTo254Entries) {
    for (u32 id : {kSmd, kAmax}) {
        SchemeRig rig(id, SmdSettings(), WithBlocks(kDefaultDevice, 1024));
        WithLargeReserve(rig).Socket(4, BlockRun(100, 130)).Socket(3, BlockRun(100, 254));
        rig.Socket(2, BlockRun(100, 255)).Run();
        EXPECT_THAT(rig.FailedSockets(), ElementsAre(2));
        ASSERT_TRUE(rig.Passed(4));
        const auto reports = std::ranges::count(rig.Events(), "Map table is too small for 255 blocks on DUT3 \n");
        // Only kAmax logs the message more than once.
        EXPECT_EQ(reports > 1, id == kAmax);

        // Taken from the page itself, so the page comparison below checks the second copy and the
        // spare bytes. The contents are pinned by the last entry: block 226 is the 127th from 100,
        // and replacements count up from offset 4, giving 4 + 126 = 130.
        const Sector first = SmdSector(rig.Read(4, 702, 1, 0, 512));
        EXPECT_THAT(rig.Read(4, 702, 1, 508, 4), SamePage(Le16({226, 130})));
        const Sector second = SmdSector(Bms({227, 131, 228, 132, 229, 133}));
        EXPECT_THAT(rig.Page(4, 702, 1), SamePage(PageOf(kDefaultDevice, {first, first, second, second})));
        // The last entry of the second sector's second copy is the 254th: block 100 + 253 = 353,
        // at offset 4 + 253 = 257.
        EXPECT_THAT(rig.Read(3, 702, 1, 2044, 4), SamePage(Le16({353, 257})));
    }
}

// The locked and unlocked areas are counted apart, with the border at 300. Socket 4 has blocks 173
// to 426 bad, 127 on either side, and passes. Socket 3 has 128 locked ones and socket 2 has 128
// unlocked ones, so both fail.
TEST(SmdImage, OnSmallPagesEachAreaHasRoomFor127Entries) {
    SchemeRig rig(kSmd, SmdSettings(), WithBlocks(kSmallPage8, 1024));
    WithLargeReserve(rig).Set("Unlocked area: Start block", 300);
    rig.Socket(4, BlockRun(173, 254)).Socket(3, BlockRun(100, 128)).Socket(2, BlockRun(300, 128)).Run();
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(2, 3));
    EXPECT_TRUE(rig.Passed(4));
}

// With no bad blocks the UPCBs take the third and fourth block of the reserve, 242 and 243, and
// the LPCB takes the last, 255. Bad blocks in the reserve shift these places.
TEST(SmdImage, WritesItsControlBlocksWhenTheUbaStartsAboveZero) {
    SchemeRig rig(kSmd, SmdSettings(), kNarrow2048);
    ASSERT_TRUE(rig.Set({{"UBA area: Start block", 10}, {"Unlocked area: Start block", 12}}).Run());
    EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(10, 11, 12, 13, 242, 243, 255));
}

TEST(SmdImage, RefusesBadSettings) {
    // Each case overrides one value of otherwise valid settings, so the expected text can only
    // come from that value.
    const std::pair<Setting, const char*> cases[] = {
        {{"NumOfPartEntry", 32}, "at most 31"},
        {{"NumOfPartEntry", 3}, "Missing parameter: Partition 3 ID"},
        {{"RBA area: Number of blocks", 5}, "at least 6"},
    };
    for (const auto& [setting, text] : cases) {
        EXPECT_TRUE(SchemeRig(kSmd, SmdSettings(), kNarrow2048).Set({setting}).EndsInError(553, text));
    }
    EXPECT_TRUE(SchemeRig(kSmd, SmdSettings(), kNarrow2048).Unset("EPIASize").EndsInError(553, "EPIASize"));
}

Setting RowField(u32 row, const char* field, u32 value) {
    return {"ST770 Partition " + std::to_string(row) + " " + field, value};
}

// The index in the list becomes the row number in the setting names; each row is ID, attribute,
// start, length.
std::vector<Setting> Rows(const std::vector<std::array<u32, 4>>& rows) {
    std::vector<Setting> settings;
    for (u32 row = 0; const auto& [id, attribute, start, length] : rows) {
        settings.insert(settings.end(), {RowField(row, "ID", id), RowField(row, "Attribute", attribute),
                                         RowField(row, "Start", start), RowField(row, "Length", length)});
        ++row;
    }
    return settings;
}

// Partition 0 may reach block 10, blocks 12 to 15 are locked, and the reserve is 240 to 255.
std::vector<Setting> StSettings() {
    // The start value 0xFFFFFFFF in the last row ends the list. The row at 240 is the reserve and
    // does not appear in the written tables.
    return Rows(
        {{7, 0x12, 0, 8}, {3, 0x01000022, 12, 3}, {8, 5, 16, 224}, {9, 0x30000000, 240, 16}, {0, 0, 0xFFFFFFFF, 0}});
}

SchemeRig& WithStChips(SchemeRig& rig) {
    return rig.Pattern(18).Socket(4, {5, 12, 15, 16, 240, 255}).Socket(3, {6, 7, 17});
}

// Partition 0 is listed with 12 blocks although its row says 8, so that it runs up to partition 1
// at block 12. The others keep their lengths.
ByteVector StTable(u32 first, u32 second, u32 third) {
    return Join({Ascii("XSRPARTI"), Le32({0x00011000, 3, 7, first, 0, 12, 3, second, 12, 3, 8, third, 16, 224})});
}

// The first table holds reduced attributes: 0x12 becomes 2, while 0x01000022 and 5 become 1. The
// second table keeps the values as set.
const ByteVector kFirstTable = StTable(2, 1, 1);
const ByteVector kSecondTable = StTable(0x12, 0x01000022, 5);
const ByteVector kSecondLpcb = Join({Ascii("LOCKPCHD"), Le16({2, 254}), ByteVector(8, 0)});

TEST(StXsr, SkipsInPartition0AndReplacesFromPartition1On) {
    for (const Geometry& geometry : {kNarrow2048, kWide2048}) {
        SchemeRig rig(kStXsr, StSettings(), geometry);
        ASSERT_TRUE(WithStChips(rig).Run());
        const u32 width = geometry.bus_bits / 8;
        // In partition 0 the data moves on past a bad block: with 5 bad, image block 5 lands in 6,
        // 6 in 7 and 7 in 8.
        EXPECT_THAT(rig.Layout(4, 4, 11), ElementsAre(4, kBad, 5, 6, 7, kErased, kErased, kErased));
        EXPECT_THAT(rig.Layout(3, 4, 11), ElementsAre(4, 5, kBad, kBad, 6, 7, kErased, kErased));
        const Target target{1, static_cast<std::ptrdiff_t>(width)};
        for (u32 socket : {4, 3}) {
            EXPECT_THAT(target.Read(rig, socket, {240, 255}, BlockRun(12, 6)), ElementsAre(12, 13, 14, 15, 16, 17));
        }
        // Unlocked block 16 is replaced by 245, just after the UPCB pair's places. Block 244 stays
        // erased although the UPCB in 243 names it.
        EXPECT_THAT(rig.Layout(4, 241, 245), ElementsAre(kErased, kErased, kOther, kErased, 16));

        // The code covers the full 512 bytes, so shorter contents are padded first. The bus width
        // in bytes is passed on to the code calculation.
        const auto coded = [&](const ByteVector& main) -> Sector {
            const auto code = GetSAMECC(EccSectorOf(Padded(main, 512)), width);
            return {main, Join({Hex("FF FF FF FF FF FE FF FF"), {code.begin(), code.end()}})};
        };
        const auto expect = [&](u32 block, const ByteVector& pcb, const Sector& info, const ByteVector& map, u32 age) {
            ExpectBlock(rig, geometry, block, {Twice(0, coded(pcb), info), Twice(1, coded(map), coded(Bms({}, age)))},
                        target.group);
        };
        expect(243, Pcb("ULOCKPCH", 244), {}, Bms({16, 5}), 1);
        // Locked replacements count down from below the two LPCBs: 12 goes to 252 and 15 to 251.
        // The copy in 253 has the same map but age 2, and names 254 as its partner.
        expect(254, Pcb("LOCKPCHD", 253), coded(kFirstTable), Bms({12, 12, 15, 11}), 1);
        expect(253, kSecondLpcb, coded(kSecondTable), Bms({12, 12, 15, 11}, 2), 2);
    }
}

TEST(StXsr, OnSmallPagesTheXLoaderIsWrittenAsItIs) {
    SchemeRig narrow(kStXsr, StSettings(), kNarrow512);
    // The second LPCB's spare bytes have no address, which brings its code to where the bad-block mark is. It
    // depends on the bad blocks; these give it a byte other than 0xFF there, so the mark check ends the job at it.
    EXPECT_TRUE(WithStChips(narrow).EndsInError(553));
    EXPECT_TRUE(narrow.Logged("Datafile has invalid bad block mark"));
    // The job ended before this page was programmed. The next run turns the mark check off to get
    // past it.
    EXPECT_TRUE(narrow.IsPageErased(4, 253, 0));
    ASSERT_TRUE(narrow.Set("Check BB Marker In DataFile", 0U).Run());
    EXPECT_TRUE(narrow.Logged("not patched"));
    EXPECT_THAT(narrow.Layout(4, 0, 3), ElementsAre(0, 1, 2, 3));
    ExpectBlock(narrow, kNarrow512, 254,
                {{0, 1, {Addressed(Pcb("LOCKPCHD", 253), "E0 1F 00")}},
                 {2, 3, {{kFirstTable}}},
                 {4, 31, {Addressed(Bms({12, 12, 15, 11}), "")}}});
    ExpectBlock(narrow, kNarrow512, 253,
                {{0, 1, {Addressed(kSecondLpcb, "")}},
                 {2, 3, {Addressed(kSecondTable, "")}},
                 {4, 31, {Addressed(Bms({12, 12, 15, 11}, 2), "")}}});

    SchemeRig wide(kStXsr, StSettings(), kWide1024);
    ASSERT_TRUE(WithStChips(wide).Run());
    const Sector upcb = Marked(Pcb("ULOCKPCH", 244));
    const Sector map = Marked(Bms({16, 5}));
    // Page 1 is left out because a UPCB has no partition table; the map still starts at page 2.
    ExpectBlock(wide, kWide1024, 243, {{0, 0, {upcb, upcb}}, {2, 3, {map, map}}}, 2);
}

TEST(StXsr, PatchesTheXLoaderHeadersOfEachDevice) {
    SchemeRig rig(kStXsr, StSettings(), kNarrow2048);
    WithStChips(rig);
    // Places records 32 bytes apart from column 256 of page 1, so record n is at 256 + 32n.
    const auto records = [&](u32 block, const std::vector<ByteVector>& words) {
        for (u32 at = 256; const ByteVector& word : words) rig.Patch(block, 1, std::exchange(at, at + 32), word);
    };
    // A word of 0 or 0xFFFFFFFF ends the list. The addresses of block 6 behind them stay as in the
    // image, while the one at the head of block 1 is changed.
    records(0, {StWords({0x1000}), Hex("F8 00 00 09"), StWords({0}), StAddress(0, 6)});
    records(1, {StAddress(1, 6), StWords({0xFFFFFFFF}), StAddress(1, 6)});
    // The slack, an unused block of the reserve and one beyond the device have no place; a seventh record is none.
    records(2, {StAddress(2, 10), StAddress(2, 250), StAddress(2, 256), StAddress(2, 16, 0x123), StAddress(2, 4),
                StAddress(2, 6), StAddress(2, 6)});
    ASSERT_TRUE(rig.Patch(0, 1, 2048 + 7, Hex("00")).Run());

    // Fields that are not listed must still match the image, so an unwanted patch fails too.
    const auto expect = [&](u32 socket, u32 block, const std::map<u32, ByteVector>& fields) {
        EXPECT_THAT(rig.Page(socket, block, 1), SamePage(StPatched(rig.ImagePage(block, 1), fields)))
            << socket << ", " << block;
    };
    // The field at 16 is the 8 blocks of partition 0 plus the bad ones skipped: 8 + 1 = 9 on
    // socket 4 and 8 + 2 = 10 on socket 3.
    expect(4, 0, {{16, StWords({9})}, {288, Hex("F8 00 00 0B")}});
    expect(3, 0, {{16, StWords({10})}});
    expect(4, 1, {{256, StAddress(1, 7)}});
    // The fourth record is at 256 + 3 * 32 = 352. Its block 16 is replaced by 245 and the 0x123 is
    // kept. The sixth, at 416, follows the skip from block 6 to 7, or to 8 on socket 3.
    expect(4, 2, {{352, StAddress(2, 245, 0x123)}, {416, StAddress(2, 7)}});
    expect(3, 2, {{416, StAddress(2, 8)}});
}

TEST(StXsr, PassesOverTheBlocksThatHaveNoPlaceButErasesThem) {
    SchemeRig rig(kStXsr, StSettings(), kNarrow2048);
    ASSERT_TRUE(WithStChips(rig).Pattern(256).SelectAll().Run());
    // The second run meets chips that the first has already filled.
    ASSERT_TRUE(rig.Run());
    EXPECT_FALSE(rig.IsSelected(246));

    ASSERT_TRUE(rig.ReadBack(3, 246));
    // Reading back applies the same mapping: image block 7 sits in 9 on socket 3, and bad block 17
    // is read from its replacement. Image block 9 has no place, so it reads as erased.
    EXPECT_EQ(rig.ReadBackBlock(7), 7);
    EXPECT_EQ(rig.ReadBackBlock(9), kErased);
    EXPECT_EQ(rig.ReadBackBlock(17), 17);
    EXPECT_THAT(rig.ReadBackPage(244, 0), SamePage(rig.Page(3, 255, 0)));
}

TEST(StXsr, FailsOnlyTheDevicesThatDoNotFit) {
    SchemeRig rig(kStXsr, StSettings(), WithBlocks(kDefaultDevice, 512));
    rig.Set({RowField(3, "Start", 300), RowField(3, "Length", 212)});
    // One map sector limits the unlocked area to 127 entries, which socket 4 just fills and socket
    // 3 exceeds by one; the reserve of 212 blocks would have had room. Socket 2 fails on bad block
    // 2 alone. Socket 1 has three bad blocks in partition 0's range, where the two of WithStChips
    // still fit.
    rig.Socket(4, BlockRun(20, 127)).Socket(3, BlockRun(20, 128)).Socket(2, {2}).Socket(1, {4, 6, 10}).Run();
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(1, 2, 3));
    EXPECT_TRUE(rig.Passed(4));
    EXPECT_TRUE(rig.Logged("Map table is too small for 128 blocks on DUT2 "));
    EXPECT_TRUE(rig.Logged("XLoader block are bad in socket 2 "));
    EXPECT_TRUE(rig.Logged("too many bad block, 3 bad block in socket 1 "));
}

TEST(StXsr, RefusesBadRows) {
    // Two lengths of 0xFFFFFFFF test sums that wrap in 32 bits: 12 + 0xFFFFFFFF gives 11, and 257
    // + 0xFFFFFFFF gives 256, exactly the device size. Both must still be refused. Ending the list
    // at row 0 leaves no reserve, and giving row 4 a real start makes row 5 required.
    const std::pair<std::vector<Setting>, const char*> cases[] = {
        {{RowField(1, "Start", 0)}, "Partition 1 must start"},
        {{RowField(1, "Start", 241), RowField(1, "Attribute", 1)}, "Partition 1 must start"},
        {{RowField(0, "Length", 256)}, "Partition 0 exceeds"},
        {{RowField(1, "Length", 0xFFFFFFFF)}, "overlaps with RBA area"},
        {{RowField(3, "Start", 251), RowField(3, "Length", 5)}, "at least 6"},
        {{RowField(3, "Start", 257), RowField(3, "Length", 0xFFFFFFFF)}, "RBA area exceeds device size."},
        {{RowField(0, "Start", 0xFFFFFFFF)}, "RBA area is not at the end of the device"},
        {{RowField(4, "Start", 0)}, "Missing parameter: ST770 Partition 5 ID"},
    };
    for (const auto& [settings, text] : cases) {
        EXPECT_TRUE(SchemeRig(kStXsr, StSettings(), kNarrow2048).Set(settings).EndsInError(553, text));
    }
}

// Sixteen rows are the full list, so reading stops without a 0xFFFFFFFF start.
TEST(StXsr, SixteenRowsNeedNoEndRow) {
    std::vector<std::array<u32, 4>> rows;
    for (u32 row = 0; row < 15; ++row) rows.push_back({row, 1, 12 * row, 8});
    rows.push_back({15, 0x30000000, 240, 16});
    SchemeRig rig(kStXsr, Rows(rows), kNarrow2048);
    ASSERT_TRUE(rig.Run());
    // The count at offset 12 of the table is 15, as the reserve row is left out.
    EXPECT_THAT(rig.Read(4, 255, 0, 1024 + 12, 4), SamePage(Le32({15})));
    // Entries are 16 bytes and start at offset 16, so the last, number 14, is at 16 + 14 * 16 =
    // 240 with start 12 * 14 = 168. The bytes after it stay 0xFF.
    EXPECT_THAT(rig.Read(4, 255, 0, 1024 + 240, 20), SamePage(Le32({14, 1, 168, 8, 0xFFFFFFFF})));
}

}  // namespace
}  // namespace nandgang::test::gbbm2
