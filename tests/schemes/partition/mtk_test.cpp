// The MTK schemes: where code and file system go, and the pages that tell the target so.
#include "ecc/mtk_ecc.h"
#include "support/SchemeRig.h"
#include "support/expected_pages.h"

namespace nandgang::test {
namespace {

constexpr u32 kUnused = 0xFFFFFFFF;
// 2048 main and 64 spare bytes, for offsets that count the spare area too.
constexpr u32 kPageBytes = 2112;

// The kind is the CodeFlag for 99 and 157, and the attribute for 185.
struct Partition {
    u32 start;
    u32 size;
    u32 kind = 0;
    // FileTransfer alone passes this on. With 1 the partition's list entry gets ENFB and its first
    // page a table of its blocks; with 2 the list entry gets RESB.
    u32 mark = 0;
    // The blocks reserved for a code partition, or the number of file-system blocks in the image
    // where the kind is 0.
    u32 max_blocks = 0;
};

// FileTransfer counts partitions from 1 and V306 from 0. Tests that override a setting by name
// have to use the same base.
std::string Name(u32 number, const char* field) {
    return "MTK Partition " + std::to_string(number) + " " + field;
}

// For 99 and 157 alike.
std::vector<Setting> FileTransfer(std::vector<Partition> partitions, u32 feature_set = 1, u32 version = 1) {
    std::vector<Setting> settings{{"Feature set", feature_set}, {"Version", version}};
    // All 16 partitions get settings, those left over with the unused start value.
    partitions.resize(16, {kUnused, 0});
    for (u32 number = 1; const Partition& entry : partitions) {
        // MFlag has two meanings: the mark for a code partition, and the number of file-system
        // blocks where the kind is 0.
        settings.insert(settings.end(), {{Name(number, "Start"), entry.start},
                                         {Name(number, "Size"), entry.size},
                                         {Name(number, "CodeFlag"), entry.kind},
                                         {Name(number, "MFlag"), entry.kind != 0 ? entry.mark : entry.max_blocks},
                                         {Name(number, "MRFlag"), entry.mark},
                                         {Name(number, "Max blocks"), entry.max_blocks}});
        ++number;
    }
    return settings;
}

// The block table is in page 1 of image block 0.
std::vector<Setting> V306(u32 fmd, u32 mode, const std::vector<Partition>& partitions, u32 fs_start = kUnused) {
    // With version 4 the table offset counts spare bytes, so 2112 is the start of page 1.
    // Otherwise it counts main bytes only, and 2044 is four bytes ahead of page 1. The Ex-Header
    // at 2000 is 128 bytes long and runs on into page 1.
    std::vector<Setting> settings{{"FMD Version", fmd << 8},
                                  {"ECC Version", 1},
                                  {"Feature set", mode},
                                  {"Map Table Offset", fmd == 4 ? kPageBytes : 2048 - 4},
                                  {"Ex-Header Block", 3},
                                  {"Ex-Header Addr", 2000},
                                  {"FielSystem Start Block", fs_start},
                                  {"FielSystem Start Physical Block", 256},
                                  {"FileSystem Physical number of Blocks", 512},
                                  {"Max Partitions", static_cast<u32>(partitions.size())}};
    for (u32 index = 0; const Partition& entry : partitions) {
        settings.insert(settings.end(), {{Name(index, "Start"), entry.start},
                                         {Name(index, "Size"), entry.size},
                                         {Name(index, "Attribute"), entry.kind},
                                         {Name(index, "Max Blks"), entry.max_blocks}});
        ++index;
    }
    return settings;
}

ByteVector WithCodes(ByteVector page, std::initializer_list<u32> offsets) {
    // The first offset gets the code of the first 512 bytes, the next that of the following 512.
    // Sectors without an offset have no code, so two offsets cover half of a 2048-byte page.
    for (u32 sector = 0; u32 offset : offsets) Put(page, offset, GetECCVal(EccSectorOf(page, sector++)));
    return page;
}

ByteVector Sealed(ByteVector page, std::initializer_list<u32> offsets = {2092, 2096, 2100, 2104}) {
    // The codes must be in place first, because the sum covers them.
    page = WithCodes(page, offsets);
    u32 sum = 0;
    // A spare area is one 33rd of the page, so 2112 / 33 * 32 = 2048 is where it starts, and 528
    // gives 512. The sum takes 16-bit words up to its own two bytes at the end and is cut to 16
    // bits.
    for (std::size_t at = page.size() / 33 * 32; at < page.size() - 2; at += 2) sum += LoadLe16(page, at);
    return Overlaid(page, {{page.size() - 2, Le16({sum & 0xFFFF})}});
}

ByteVector SealedVersion2(ByteVector page, u32 sectors, bool head) {
    for (u32 sector = 0; sector < sectors; ++sector) {
        // Each sector has 16 spare bytes: three for each 256-byte half at 8 and 11, and at 14 an
        // optional code over the first eight of them. Those eight bytes must be final before this
        // is called.
        const u32 segment = 2048 + 16 * sector;
        Put(page, segment + 8, make_ecc_256_ECC2(EccBlockAt<256>(page, 512 * sector)));
        Put(page, segment + 11, make_ecc_256_ECC2(EccBlockAt<256>(page, 512 * sector + 256)));
        if (head) Put(page, segment + 14, make_ecc_8_ECC2(EccBlockAt<8>(page, segment)));
    }
    return page;
}

ByteVector BootHeader(ByteVector page, std::initializer_list<u32> blocks) {
    // The header is repeated eight times at intervals of 64 bytes. Six 16-bit entries from byte 50
    // end at 62, within the copy, so callers pass zeros for entries that are not used.
    for (u32 copy = 0; copy < 8; ++copy) Put(page, 64 * copy + 50, Le16(blocks));
    return page;
}

ByteVector ListPage(ByteVector page, std::vector<u32> starts, const ByteVector& count) {
    // The list has ten entries of 16 bytes with the start at 8, so entries beyond those given are
    // expected as zero. Marks such as ENFB are added by the caller at 12, 28 or 44. The width of
    // the count differs between schemes.
    starts.resize(10);
    for (u32 entry = 0; entry < 10; ++entry) Put(page, 8 + 16 * entry, Le32({starts[entry]}));
    return Overlaid(page, {{160, count}});
}

ByteVector SpacePage(ByteVector page, const ByteVector& count_and_entries, const ByteVector& slot = {}) {
    // Later overlays win: zeros, then the count and entries, then a slot at 128 that is 0xFF where
    // not given. The entries must end before the slot, so at most 31 words may be passed.
    page = Overlaid(page, {{4, ByteVector(264)}, {4, count_and_entries}, {128, ByteVector(16, 0xFF)}, {128, slot}});
    u32 sum = 0;
    // The 67 words reach up to the sum's own place at 268 and include the first word, which still
    // comes from the image.
    for (u32 word = 0; word < 67; ++word) sum += LoadLe32(page, 4 * word);
    return Overlaid(page, {{268, Le32({sum})}});
}

ByteVector RegionHead(const ByteVector& page, u32 value) {
    // The value is kept twice, 256 bytes apart.
    return Overlaid(page, {{64, Le32({value})}, {320, Le32({value})}});
}

// Four file-system blocks at 256, three head blocks, and the table in block 263.
const std::vector<Partition> kPlain{{0, 4, 1}, {4, 1, 1}, {5, 3, 1, 1}, {256, 768, 0, 0, 4}};

SchemeRig& WithFileSystem(SchemeRig& rig) {
    // The table gives the logical numbers of image blocks 256 to 259. A region of 256 blocks takes
    // 256 - 12 = 244 of them, less one for each bad block in it. A good region so ends with
    // logical block 243, and 244 opens the next.
    return rig.Pattern(263).Patch(263, 0, 0, Le32({0, 241, 243, 244}));
}

TEST(MtkFileTransfer, PlainLayoutAndItsPages) {
    for (u32 id : {scheme::BBMgr_MTK, scheme::BBMgr_MTK_FDM45}) {
        SCOPED_TRACE(id);
        SchemeRig rig(id, FileTransfer(kPlain));
        // Socket 4 has three bad blocks in the first region, which lowers its capacity to 241.
        // Logical blocks 241, 243 and 244 all go to the second region, behind the head in 512.
        // Socket 3 has none there, and only 244 moves on.
        ASSERT_TRUE(WithFileSystem(rig).Socket(4, {2, 7, 256, 258, 300}).Socket(3, {4}).Run());
        EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(0, 1, 3, 4, 5, 6, 8, 9, 257, 259, 512, 513, 514, 515, 768));
        EXPECT_THAT(rig.Layout(4, 513, 515), ElementsAre(257, 258, 259));
        EXPECT_THAT(rig.Layout(3, 257, 260), ElementsAre(256, 257, 258, kErased));
        EXPECT_EQ(rig.BlockAt(3, 513), 259);

        // The header lists where the first partition's blocks after the first one went. Bad block
        // 2 turns 1, 2, 3 into 1, 3, 4.
        EXPECT_THAT(rig.Page(4, 0, 0), SamePage(Sealed(BootHeader(rig.ImagePage(0, 0), {1, 3, 4, 0, 0, 0}))));
        EXPECT_THAT(rig.Page(3, 0, 0), SamePage(Sealed(BootHeader(rig.ImagePage(0, 0), {1, 2, 3, 0, 0, 0}))));
        const ByteVector list = ListPage(rig.ImagePage(4, 63), {5, 6}, id == scheme::BBMgr_MTK ? Le16({2}) : Le32({2}));
        EXPECT_THAT(rig.Page(4, 5, 63), SamePage(Sealed(Overlaid(list, {{28, Ascii("ENFB")}}))));
        // The table gives the places of image blocks 6, 7 and 8. The last is one past the
        // partition and marks its end.
        EXPECT_THAT(rig.Page(4, 6, 0), SamePage(Sealed(Overlaid(rig.ImagePage(5, 0), {{0, Le32({8, 9, 10})}}))));
        EXPECT_THAT(rig.Page(4, 6, 1), SamePage(rig.ImagePage(5, 1)));
        // 12 plus the three bad blocks of this region. The value also goes into the spare area,
        // and only the first two sectors are coded.
        const ByteVector head = Overlaid(RegionHead(rig.ImagePage(260, 0), 15), {{2052, Le32({15})}});
        EXPECT_THAT(rig.Page(4, 257, 0), SamePage(WithCodes(head, {2056, 2072})));
        EXPECT_THAT(rig.Read(3, 768, 0, 320, 4), SamePage(Le32({12})));
    }
}

TEST(MtkFileTransfer, PagesOfOtherThan2048WordsHaveOneCodeAndKeepTheirByteOrder) {
    for (const Geometry& geometry : {kSmallPage8, kLargePage16}) {
        SchemeRig rig(scheme::BBMgr_MTK, FileTransfer(kPlain), geometry);
        ASSERT_TRUE(WithFileSystem(rig).Set("Check BB Marker In DataFile", 0).Socket(4, {1}).Run());
        const u32 spare = geometry.main_bytes;
        // One code over the first 512 bytes is expected here, at spare byte 8, where a 2048-byte
        // page on 8 bits has four.
        EXPECT_THAT(rig.Page(4, 0, 0),
                    SamePage(Sealed(BootHeader(rig.ImagePage(0, 0), {2, 3, 4, 0, 0, 0}), {spare + 8})));
        const ByteVector head = Overlaid(RegionHead(rig.ImagePage(260, 0), 12), {{spare + 12, Le32({12})}});
        EXPECT_THAT(rig.Page(4, 256, 0), SamePage(WithCodes(head, {spare})));
    }
}

TEST(MtkFileTransfer, ABlockTableThatFillsItsPageIsFollowedByAnEmptyOne) {
    SchemeRig rig(scheme::BBMgr_MTK, FileTransfer({{0, 1, 1}, {1, 1, 1}, {2, 256, 1, 1}}), kLargePage16);
    ASSERT_TRUE(rig.Pattern(3).Socket(4, {100}).Run());
    // Entry 255 is the place of image block 2 + 256 = 258, moved to 259 by the bad block. With it
    // the 256 entries fill 1024 bytes, so page 1 is sealed as the next, empty page of the table.
    EXPECT_THAT(rig.Read(4, 2, 0, 1020, 4), SamePage(Le32({259})));
    EXPECT_THAT(rig.Page(4, 2, 1), SamePage(Sealed(rig.ImagePage(2, 1), {2056})));
    EXPECT_THAT(rig.Page(4, 2, 2), SamePage(rig.ImagePage(2, 2)));
}

TEST(MtkFileTransfer, ReservedLayoutWithTheSecondSpareFormat) {
    // Feature set 0 keeps reservations: the third partition has two blocks of data but four
    // reserved, so the fourth always starts four blocks behind it.
    SchemeRig rig(scheme::BBMgr_MTK_FDM45,
                  FileTransfer({{0, 2, 1}, {2, 1, 1}, {3, 2, 1, 2, 4}, {7, 2, 1, 1}, {256, 768, 0, 0, 4}}, 0, 2));
    WithFileSystem(rig).Socket(4, {1, 5}).Socket(3).Socket(2, {4, 5, 6}).Run();
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(2)) << "a partition outgrows its reservation";
    ASSERT_TRUE(rig.Passed(4) && rig.Passed(3));
    // The reservation is device blocks 4 to 7. Bad block 5 uses up one of its spare blocks, 7
    // stays empty, and the next partition still starts at 8.
    EXPECT_THAT(rig.Layout(4, 4, 10), ElementsAre(3, kBad, 4, kErased, kOther, 8, kErased));
    EXPECT_EQ(rig.BlockAt(4, 2047), kErased) << "the gap at image blocks 5 and 6";

    EXPECT_THAT(rig.Page(4, 3, 0),
                SamePage(Overlaid(rig.ImagePage(2, 0), {{0, Ascii("MTK_FOTA_SUPER_BLOCK_HEADER_V01")}})));
    EXPECT_THAT(rig.Page(4, 3, 1),
                SamePage(SealedVersion2(SpacePage(rig.ImagePage(2, 1), Le32({2, 4, 6, 7, 8, 9, 9})), 4, false)));
    const ByteVector list = ListPage(rig.ImagePage(2, 2), {3, 7}, Le32({2}));
    EXPECT_THAT(rig.Page(3, 2, 2),
                SamePage(SealedVersion2(Overlaid(list, {{12, Ascii("RESB")}, {28, Ascii("ENFB")}}), 4, false)));
    // In the reserved layout the list is in page 2, so page 63 must stay as the image has it.
    EXPECT_THAT(rig.Page(3, 2, 63), SamePage(rig.ImagePage(2, 63)));
    EXPECT_THAT(rig.Page(3, 256, 0), SamePage(SealedVersion2(RegionHead(rig.ImagePage(260, 0), 12), 2, true)));
}

TEST(MtkFileTransfer, TheGapBeforeTheFirstReservationGivesWayToIt) {
    // Image blocks 2 and 3 fill the reservation of the super block, until a bad block pushes them out of it.
    SchemeRig rig(scheme::BBMgr_MTK_FDM45, FileTransfer({{0, 1, 1}, {1, 1, 1, 0, 3}, {4, 1, 1, 0, 2}}, 0));
    rig.Pattern(3).Patch(4, 0, 0, Ascii("code")).Select({{0, 4}}).Socket(4).Socket(3, {2});
    ASSERT_TRUE(rig.Run());
    EXPECT_THAT(rig.Layout(4, 2, 4), ElementsAre(2, kErased, 4));
    EXPECT_THAT(rig.Layout(3, 2, 4), ElementsAre(kBad, 2, 4));

    // Image block 3 now holds data as well. With block 2 bad, images 2 and 3 have one good block
    // left between them, so the device fails.
    rig.Pattern(4).Socket(4).Socket(3, {2}).Run({Operation::Program});
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));
    EXPECT_THAT(rig.Layout(4, 2, 4), ElementsAre(2, 3, 4));
}

TEST(MtkFileTransfer, AnEmptyPartitionIsListedUnlessItNeedsABlock) {
    SchemeRig rig(scheme::BBMgr_MTK, FileTransfer({{0, 1, 1}, {1, 1, 1}, {2, 0, 1}, {2, 2, 1}}));
    ASSERT_TRUE(rig.Socket(4, {2}).Run());
    // The empty partition is listed with the place its start would have, which is also where the
    // next one begins.
    EXPECT_THAT(rig.Page(4, 1, 63), SamePage(Sealed(ListPage(rig.ImagePage(1, 63), {1, 3, 3}, Le16({3})))));
    EXPECT_THAT(rig.Layout(4, 3, 4), ElementsAre(2, 3));

    // A block table needs a first page to be written to, and the super block needs pages of its
    // own, so neither partition may be empty.
    EXPECT_TRUE(rig.Set(Name(3, "MFlag"), 1).EndsInError(553, "block 2 is empty"));
    EXPECT_TRUE(rig.Set(Name(2, "Size"), 0).EndsInError(553, "block 1 is empty"));
}

TEST(MtkFileTransfer, AnyPartitionThatReachesTheFileSystemFailsTheDevice) {
    // A CodeFlag of 2 leaves the last partition without a place.
    const std::vector<Partition> partitions{{0, 1, 1}, {1, 1, 1}, {2, 1, 1, 0, 253},
                                            {3, 1, 1}, {4, 1, 2}, {256, 256, 0}};
    SchemeRig rig(scheme::BBMgr_MTK_FDM45, FileTransfer(partitions, 0));
    // The reservation of 253 blocks starts at 2 and puts the next partition at 255, just below the
    // file system. Two bad blocks move it to 257.
    rig.Socket(4).Socket(3, {1, 2}).PowerUp();
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));
    EXPECT_TRUE(rig.Logged("FS Image start after 256, on DUT3, currently 257 \n"));
}

TEST(MtkFileTransfer, TheSpacePageGoesOnBehindItsSlot) {
    std::vector<Partition> partitions;
    for (u32 block = 0; block < 13; ++block) partitions.push_back({block, 1, 1});
    SchemeRig rig(scheme::BBMgr_MTK_FDM45, FileTransfer(partitions, 0));
    ASSERT_TRUE(rig.Run());
    // Eleven partitions follow the first two, with three words each from byte 8. The tenth ends at
    // byte 127 with block 11, so the eleventh must continue behind the 16-byte slot, at 144.
    EXPECT_THAT(rig.Read(4, 1, 1, 124, 36), SamePage(Join({Le32({11}), ByteVector(16, 0xFF), Le32({12, 12, 12, 0})})));
}

TEST(MtkFileTransfer, DevicesThatDoNotFitAreFailedAlone) {
    SchemeRig rig(scheme::BBMgr_MTK, FileTransfer({{0, 1, 1}, {1, 253, 1}, {256, 256, 0, 0, 241}}));
    // Logical numbers run from 0 to 239 and then jump to 241, so the file system needs room for
    // 242.
    for (u32 index = 0; index < 241; ++index) rig.Patch(498, 0, 4 * index, Le32({index + index / 240}));
    // Socket 4 just fits: two bad blocks take the code to block 255 and leave 242 logical places.
    // On socket 3 the code reaches 256. Socket 1 has 241 places, one too few for logical block
    // 241.
    rig.Socket(4, {1, 2, 300, 301}).Socket(3, {1, 2, 3}).Socket(2, {256, 300, 301, 512}).Socket(1, {300, 301, 302});
    rig.PowerUp();
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(1, 2, 3));
    EXPECT_TRUE(rig.Logged("FS Image start after 256, on DUT3, currently 256 \n"));
    EXPECT_TRUE(rig.Logged("Found too many bad blocks in FS area: 4, on DUT2, max allowed is 3 \n"));
    EXPECT_TRUE(rig.Logged("highest logical block on DUT1"));
}

TEST(MtkFileTransfer, AFileSystemAtTheDevicesEndIsProgrammedWhole) {
    SchemeRig rig(scheme::BBMgr_MTK, FileTransfer({{0, 1, 1}, {1, 1, 1}, {1792, 256, 0, 0, 230}}));
    for (u32 index = 0; index < 230; ++index) rig.Patch(2023, 0, 4 * index, Le32({index}));
    ASSERT_TRUE(rig.Patch(2021, 0, 0, Ascii("last")).Select({{2021, 2021}}).Run());
    // The head takes block 1792, so logical block 229 is expected at 1792 + 1 + 229 = 2022.
    EXPECT_THAT(rig.Read(4, 2022, 0, 0, 4), SamePage(Ascii("last")));
    EXPECT_THAT(rig.Read(4, 1792, 0, 64, 4), SamePage(Le32({12})));
}

TEST(MtkFileTransfer, BadSettingsAndTablesAreRefused) {
    // Three regions of 244 hold 732 logical blocks, so 733 is one too many. Size 252 from block 5
    // would include block 256. With five file-system blocks the table is looked for in image block
    // 264, which was never given one.
    const std::pair<Setting, const char*> cases[] = {
        {{Name(9, "Start"), 2049}, "Partition Address exceeds device size."},
        {{Name(1, "CodeFlag"), 0}, "no code partition"},
        {{Name(3, "Size"), 252}, "overlaps"},
        {{Name(4, "Size"), 2048}, "File system exceeds device size."},
        {{Name(4, "MFlag"), 733}, "exceed 3 regions"},
        {{Name(4, "MFlag"), 5}, "logical block table"},
    };
    for (const auto& [setting, text] : cases) {
        SchemeRig rig(scheme::BBMgr_MTK, FileTransfer(kPlain));
        EXPECT_TRUE(WithFileSystem(rig).Set({setting}).EndsInError(553, text)) << setting.name;
    }
    SchemeRig descending(scheme::BBMgr_MTK, FileTransfer(kPlain));
    // The logical numbers must ascend; entry 2 is the first that falls behind its predecessor.
    EXPECT_TRUE(descending.Patch(263, 0, 0, Le32({0, 2, 1, 3})).EndsInError(553, "Entry 2"));
    EXPECT_TRUE(SchemeRig(scheme::BBMgr_MTK_FDM45, FileTransfer(kPlain))
                    .Unset("Version")
                    .EndsInError(553, "Missing parameter: Version"));
}

// Image block 0 has the tables and block 3 is in no partition, so the code starts at image block
// 1, which goes to device block 0.
const std::vector<Partition> kFmd4{{1, 2}, {4, 1}, {5, 2, 1, 0, 4}, {7, 2, 1 | 8}};

TEST(MtkV306, Fmd4OnBothBusWidths) {
    for (const Geometry& geometry : {kDefaultDevice, kLargePage16}) {
        SCOPED_TRACE(geometry.bus_bits);
        // On 16 bits the image and the chip hold swapped byte pairs. Expected pages are built in
        // the target's order, so what is read from either is swapped first, and what is patched in
        // is swapped back.
        const auto order = [&](const ByteVector& bytes) { return geometry.bus_bits == 16 ? Swapped(bytes) : bytes; };
        SchemeRig rig(scheme::BBMgr_MTK_WCT_V306, V306(4, 2, kFmd4, 9), geometry);
        // The table starts with its count: two blocks, with logical numbers 5 and 243.
        rig.Pattern(14).Patch(0, 1, 0, order(Le32({2, 5, 243})));
        ASSERT_TRUE(rig.Socket(4, {1, 256}).Socket(3).Run());
        const auto image = [&](u32 block, u32 page) { return order(rig.ImagePage(block, page)); };

        // Bad block 256 leaves 243 logical places in the first region, so logical block 243 goes
        // to 513. Without it, on socket 3, both blocks fit behind the head in 256.
        EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(0, 2, 4, 5, 6, 9, 10, 257, 258, 512, 513));
        EXPECT_THAT(rig.Layout(3, 257, 258), ElementsAre(9, 10));
        EXPECT_THAT(order(rig.Page(4, 0, 0)), SamePage(Sealed(BootHeader(image(1, 0), {2, 3, 0, 0, 0, 0}))));
        EXPECT_THAT(order(rig.Page(4, 4, 1)), SamePage(Sealed(SpacePage(image(4, 1), Le32({2, 5, 6, 8, 9, 10, 10})))));
        const ByteVector list = ListPage(image(4, 2), {9, 9}, Le32({2}));
        EXPECT_THAT(order(rig.Page(4, 4, 2)),
                    SamePage(Sealed(Overlaid(list, {{12, Ascii("ENFB")}, {28, Ascii("ENFB")}}))));
        EXPECT_THAT(rig.Page(4, 5, 0), SamePage(rig.ImagePage(5, 0))) << "no block table right after the super block";
        // The second word is the place of image block 9, which is already the file system's first
        // block, in 258.
        EXPECT_THAT(order(rig.Page(4, 9, 0)), SamePage(Sealed(Overlaid(image(7, 0), {{0, Le32({10, 258})}}))));
        const ByteVector head = Overlaid(RegionHead(image(0, 0), 13), {{2052, Le32({0})}});
        EXPECT_THAT(order(rig.Page(4, 257, 0)), SamePage(WithCodes(head, {2056, 2072, 2088, 2104})));
    }
}

TEST(MtkV306, PlainAndUnlistedModesSkipFromTheFirstPartition) {
    // Both modes place the blocks alike. Mode 0 leaves the pages as the image has them, while mode
    // 3 fills in the list and the block table.
    for (u32 mode : {0, 3}) {
        SchemeRig rig(scheme::BBMgr_MTK_WCT_V306, V306(4, mode, kFmd4));
        ASSERT_TRUE(rig.Pattern(12).Socket(4, {5}).Run());
        EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(0, 1, 3, 4, 6, 7, 8));
        const ByteVector list =
            Overlaid(ListPage(rig.ImagePage(4, 63), {7, 4, 7}, Le32({3})), {{28, Ascii("ENFB")}, {44, Ascii("ENFB")}});
        const ByteVector table = Overlaid(rig.ImagePage(5, 0), {{0, Le32({6, 7})}});
        EXPECT_THAT(rig.Page(4, 3, 63), SamePage(mode == 3 ? Sealed(list) : rig.ImagePage(4, 63)));
        EXPECT_THAT(rig.Page(4, 4, 0), SamePage(mode == 3 ? Sealed(table) : rig.ImagePage(5, 0)));
    }
}

TEST(MtkV306, CodeMustEndBelowTheFileSystem) {
    SchemeRig rig(scheme::BBMgr_MTK_WCT_V306, V306(4, 3, kFmd4, 9));
    // The last code block is image block 8. One bad block puts it at 8, just below the file
    // system; two put it at 9.
    rig.Set("FielSystem Start Physical Block", 9).Patch(0, 1, 0, Le32({0})).Socket(4, {1}).Socket(3, {1, 2}).PowerUp();
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(3));
    EXPECT_TRUE(rig.Logged("FS Image start after 9, on DUT3, currently 9 \n"));
}

// Boot code, second stage, super block, two code partitions and a U-image.
const std::vector<Partition> kTwoStages{{1, 2}, {3, 2}, {5, 1}, {6, 1, 0, 0, 3}, {7, 2, 1 | 32}, {9, 1, 16}};

TEST(MtkV306, TheExHeaderModeWithFmd4) {
    SchemeRig rig(scheme::BBMgr_MTK_WCT_V306, V306(4, 1, kTwoStages));
    // The setting packs two block numbers into one word, 4 in the upper half and 3 in the lower,
    // so both blocks of the second stage carry the header.
    ASSERT_TRUE(rig.Set("Ex-Header Block", 4 << 16 | 3).Pattern(10).Socket(4, {3}).Run());
    EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(0, 1, 2, 4, 5, 11, 12, 13, 14));
    for (const auto& [block, place] : {std::pair(3, 2), std::pair(4, 4)}) {
        EXPECT_THAT(rig.Page(4, place, 0),
                    SamePage(Sealed(Overlaid(rig.ImagePage(block, 0), {{2032, Le32({2})}, {2040, Le32({4})}}))));
        EXPECT_THAT(rig.Page(4, place, 1), SamePage(Sealed(Overlaid(rig.ImagePage(block, 1), {{60, Le32({4})}}))));
    }

    // The 128-byte header runs over the page boundary: 48 bytes at the end of page 0 and 80 in
    // page 1. It is read back from the device because its contents depend on the places of the
    // blocks.
    const ByteVector header = Join({rig.Read(4, 2, 0, 2000, 48), rig.Read(4, 2, 1, 0, 80)});
    ByteVector boot = BootHeader(rig.ImagePage(1, 0), {1, 0, 0, 0, 0, 0});
    for (u32 copy = 0; copy < 8; ++copy) {
        // The header's 32 words are combined by XOR into the four bytes at 24 of each of the eight
        // copies, on top of what the image has there. This has to happen before the page is
        // sealed.
        for (u32 at = 0; at < header.size(); ++at) boot[64 * copy + 24 + at % 4] ^= header[at];
    }
    EXPECT_THAT(rig.Page(4, 0, 0), SamePage(Sealed(boot)));

    // A segment partition with FMD version 4 fails every device, whatever its bad blocks.
    rig.Set(V306(4, 1, {{1, 2}, {3, 2}, {5, 1}, {6, 1}, {7, 1, 4}})).Socket(3).PowerUp();
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(3, 4));
    EXPECT_TRUE(rig.Logged("Format 3 does not use FMD4x \n"));
}

// The block table leaves out block 8. Each segment has a describing block, a head and two data blocks in two pools,
// and then three rows of slots.
SchemeRig& WithSegments(SchemeRig& rig) {
    // Positions in this list count from 0. Block 7 is at position 7, but without block 8 the later
    // ones are one lower, so block 12 is at 11.
    rig.Pattern(22).Patch(0, 1, 0, Le32({0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, kUnused}));
    for (const auto& [block, base] : {std::pair(10U, 256U), std::pair(14U, 300U)}) {
        rig.Patch(block, 0, 0, Le32({1, 2, 8, 2, 0, 2, 0, 2048 + 32, 0, 0, 0, 0}));
        for (u32 entry = 0; entry < 8; ++entry) {
            // The block number is in the upper 24 bits and the pool in the lowest byte. Even slots
            // belong to pool 0 and odd ones to pool 1, so a row is one slot of each.
            rig.Patch(block, 0, 48 + 4 * entry, Le32({(base + entry) << 8 | entry % 2}));
        }
    }
    return rig;
}

std::vector<Setting> Fmd5WithExHeader() {
    std::vector<Partition> partitions = kTwoStages;
    partitions.push_back({10, 8, 4});
    return V306(5, 1, partitions);
}

TEST(MtkV306, Fmd5TellsTheTargetTableIndexesAndReplacements) {
    SchemeRig rig(scheme::BBMgr_MTK_WCT_V306, Fmd5WithExHeader());
    // A bad slot is replaced within its pool. Image 12 belongs in 256 and goes to 258. Image 17
    // belongs in 301, finds 303 bad too and goes to 305. Heads start from the last row: 262 is
    // good, but 306 is bad, so that head goes to 304.
    ASSERT_TRUE(WithSegments(rig).Socket(4, {1, 15, 256, 301, 303, 306}).Socket(3).Run());
    EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(0, 2, 3, 4, 5, 12, 16, 17, 18, 257, 258, 262, 300, 304, 305));
    EXPECT_THAT(rig.Layout(4, 257, 258), ElementsAre(13, 12));
    EXPECT_THAT(rig.Layout(3, 300, 301), ElementsAre(16, 17));
    EXPECT_EQ(rig.BlockAt(4, 305), 17);

    EXPECT_THAT(rig.Read(4, 0, 0, 50, 4), SamePage(Le16({2, 0})));
    // These are positions in the block table, not block numbers. Blocks 12 to 14 appear as 11 to
    // 13, and 16 and 17 as 15 and 16; position 14 is the bad block 15. The slot at 128 describes
    // the U-image in block 18.
    EXPECT_THAT(rig.Page(4, 5, 1),
                SamePage(Sealed(SpacePage(rig.ImagePage(5, 1), Le32({2, 11, 11, 13, 15, 16, 16}), Le32({17, 17})))));
    EXPECT_THAT(
        rig.Page(4, 5, 2),
        SamePage(Sealed(Overlaid(ListPage(rig.ImagePage(5, 2), {0, 11, 15}, Le32({3})), {{44, Ascii("ENFB")}}))));
    EXPECT_THAT(rig.Page(4, 16, 0), SamePage(rig.ImagePage(7, 0)));
    // This table holds positions as well, and it is in page 1, so page 0 above stays as it was.
    EXPECT_THAT(rig.Page(4, 16, 1), SamePage(Sealed(Overlaid(rig.ImagePage(7, 1), {{0, Le32({16, 17})}}))));

    const auto coded = [](const ByteVector& page) { return WithCodes(page, {2056, 2072, 2088, 2104}); };
    // Row 0 of pool 0 is replaced by row 1, as 256 is by 258. The field for pool 1 comes next, at
    // byte 2, and is used for the second segment.
    EXPECT_THAT(rig.Page(4, 262, 0), SamePage(coded(Overlaid(rig.ImagePage(11, 0), {{0, Le16({1})}}))));
    EXPECT_THAT(rig.Page(4, 304, 0), SamePage(coded(Overlaid(rig.ImagePage(15, 0), {{2, Le16({2})}}))));
    EXPECT_THAT(rig.Page(4, 304, 1), SamePage(coded(Overlaid(rig.ImagePage(15, 1), {{18, Le16({3})}}))));
    EXPECT_THAT(rig.Page(4, 304, 2), SamePage(rig.ImagePage(15, 2)));
    EXPECT_THAT(rig.Page(3, 306, 0), SamePage(coded(rig.ImagePage(15, 0))));

    ASSERT_TRUE(rig.EmptySockets().Socket(4).Run());
    EXPECT_THAT(rig.Page(4, 306, 0), SamePage(coded(rig.ImagePage(15, 0)))) << "the last device's replacements";
}

TEST(MtkV306, Fmd5FailsDevicesThatExhaustTheTableOrAPool) {
    SchemeRig rig(scheme::BBMgr_MTK_WCT_V306, Fmd5WithExHeader());
    // Socket 4 loses three low blocks, and the table ends at block 18, so the code runs out of
    // entries. On socket 3 every slot of pool 1 is bad. Socket 2 fails although slots 256 and 258
    // of pool 0 are good.
    WithSegments(rig).Socket(4, {1, 2, 3}).Socket(3, {257, 259, 261, 263}).Socket(2, {260, 262}).Socket(1).PowerUp();
    EXPECT_THAT(rig.FailedSockets(), ElementsAre(2, 3, 4));
    EXPECT_TRUE(rig.Logged("too few good blocks on DUT4"));
    EXPECT_TRUE(rig.Logged("Found too many bad blocks on DUT2, Can not allocate FS remap block \n"));
}

TEST(MtkV306, Fmd5InOtherModesWritesNeitherHeadsNorMappingTables) {
    std::vector<Partition> partitions = kFmd4;
    partitions.push_back({10, 0});  // empty, so it must not select the block that describes the first segment
    SchemeRig rig(scheme::BBMgr_MTK_WCT_V306, V306(5, 3, partitions, 10));
    ASSERT_TRUE(WithSegments(rig).Patch(0, 0, 2044, Le32({8})).Socket(4, {256}).Run());
    EXPECT_THAT(rig.WrittenBlocks(4), ElementsAre(0, 1, 2, 3, 4, 13, 14, 257, 258, 262, 300, 301, 306));
    // The head keeps its place in the last row, but its contents are the image's own, without
    // replacements filled in.
    EXPECT_EQ(rig.BlockAt(4, 262), 11);

    EXPECT_FALSE(rig.Set("FielSystem Start Physical Block", 257).Socket(4).PowerUp());
    EXPECT_TRUE(rig.Logged("FS Image start after 257, on DUT4, currently 256 \n"));
}

TEST(MtkV306, BadSettingsAndSegmentsAreRefused) {
    // The header's 128 bytes must end inside the block, and 64 * 2048 - 127 is one byte too far.
    // With two partitions the third, the super block, is missing. A table offset in block 100
    // points behind the image's last block.
    const std::pair<Setting, const char*> settings[] = {
        {{"Max Partitions", 0}, "Image Error: Number of Partitions set to 0."},
        {{"Max Partitions", 17}, "More than 16"},
        {{"Max Partitions", 2}, "no super block"},
        {{Name(4, "Attribute"), 16}, "U-Image is not the last code image"},
        {{"Ex-Header Addr", 64 * 2048 - 127}, "Ex-Header Addr"},
        {{"Map Table Offset", 100 * 64 * 2048}, "block table lacks block 1"},
        {{Name(6, "Start"), 100}, "segment at block 100"},
    };
    for (const auto& [setting, text] : settings) {
        SchemeRig rig(scheme::BBMgr_MTK_WCT_V306, Fmd5WithExHeader());
        EXPECT_TRUE(WithSegments(rig).Set({setting}).EndsInError(553, text)) << setting.name;
    }

    // Indexes up to 11 are the segment's fixed words, and from 12 on come the slots. The value 2
    // in the first slot names a pool that does not exist, and 2048 << 8 names a block behind the
    // device's end.
    const std::pair<u32, u32> words[] = {{0, 2040}, {1, 0}, {2, 1}, {5, 9}, {7, 8}, {12, 2}, {15, 2048 << 8}};
    for (const auto& [index, value] : words) {
        SchemeRig rig(scheme::BBMgr_MTK_WCT_V306, Fmd5WithExHeader());
        EXPECT_TRUE(WithSegments(rig).Patch(14, 0, 4 * index, Le32({value})).EndsInError(553, "block 14")) << index;
    }
}

}  // namespace
}  // namespace nandgang::test
