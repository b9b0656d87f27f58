// For the tests of the GBBM2 and XSR formats: expected sectors and pages, and a reader that does what a target does.
#pragma once

#include "ecc/hamming_3b512.h"
#include "support/SchemeRig.h"
#include "support/expected_pages.h"

namespace nandgang::test::gbbm2 {

inline constexpr Geometry kNarrow512{256, 32, 512, 16, 8, 20};
inline constexpr Geometry kWide1024{256, 32, 1024, 32, 16, 20};
inline constexpr Geometry kNarrow2048 = WithBlocks(kDefaultDevice, 256);
inline constexpr Geometry kWide2048 = WithBlocks(kLargePage16, 256);

// The reserve is blocks 240 to 255, blocks 0 to 3 are locked, and there are two partitions.
inline std::vector<Setting> Settings() {
    return {{"RBA area: Start block", 240},
            {"RBA area: Number of blocks", 16},
            {"UBA area: Start block", 0U},
            {"Unlocked area: Start block", 4},
            {"OS: Start block", 0U},
            {"OS: Number of blocks", 4},
            {"LPCB location in image file", 0U},
            {"Partition Table Format start size", 0U},
            {"Partition 1 ID", 3},
            {"Partition 1 Attribute", 0x22},
            {"Partition 1 Start", 0U},
            {"Partition 1 Length", 4},
            {"Partition 2 ID", 8},
            {"Partition 2 Attribute", 1},
            {"Partition 2 Start", 4},
            {"Partition 2 Length", 236}};
}

// Eight image blocks. Socket 4 has a bad block in each area and at both ends of the reserve.
inline SchemeRig& WithTwoChips(SchemeRig& rig) {
    return rig.Pattern(8).Socket(4, {2, 5, 240, 255}).Socket(3, {1, 3, 6, 7, 242, 253});
}

inline ByteVector Pcb(std::string_view signature, u32 other_block) {
    return Join({Ascii(signature), Le16({1, other_block}), ByteVector(8, 0)});
}

inline ByteVector Bms(std::initializer_list<u32> pairs, u32 age = 1) {
    return Join({Hex("FE FC"), Le16({age}), Le16(pairs)});
}

inline ByteVector TwoPartitions() {
    return Join({Ascii("XSRPARTI"), Hex("00 10 01 00"), Le32({2, 3, 0x22, 0, 4, 8, 1, 4, 236})});
}

inline ByteVector Code(const ByteVector& main, bool complemented) {
    return AsVector(EccGen3(EccSectorOf(Padded(main, 512)), complemented));
}

// The leading bytes of a sector and of its 16 spare bytes; the rest is 0xFF.
struct Sector {
    ByteVector main{};
    ByteVector spare{};
};

// With the small-page spare; the locked area's map has no address.
inline Sector Addressed(const ByteVector& main, std::string_view address) {
    return {main, Join({Hex(address), Hex("FE FF FF"), Code(main, false), Hex("00 00")})};
}

inline Sector Marked(const ByteVector& main) {
    return {main, Hex("FF FF FF FF FF FE")};
}

inline ByteVector PageOf(const Geometry& geometry, const std::vector<Sector>& sectors) {
    ByteVector main;
    ByteVector spare;
    for (const Sector& sector : sectors) {
        main = Join({main, Padded(sector.main, 512)});
        spare = Join({spare, Padded(sector.spare, 16)});
    }
    return Join({Padded(main, geometry.main_bytes), Padded(spare, geometry.spare_bytes)});
}

struct PageRun {
    u32 first;
    u32 last;
    std::vector<Sector> sectors;
};

// The block holds these runs of pages, with each `group` of bytes reversed, and is blank elsewhere.
inline void ExpectBlock(const SchemeRig& rig, const Geometry& geometry, u32 block, const std::vector<PageRun>& runs,
                        std::ptrdiff_t group = 1) {
    for (u32 page = 0; page < geometry.pages_per_block; ++page) {
        std::vector<Sector> sectors;
        for (const PageRun& run : runs) {
            if (page >= run.first && page <= run.last) sectors = run.sectors;
        }
        ASSERT_THAT(rig.Page(4, block, page), SamePage(Reversed(PageOf(geometry, sectors), group)))
            << "block " << block << ", page " << page;
    }
}

// A target's driver: it searches a reserve for control blocks, and takes the map from each that it finds.
struct Target {
    u32 map_page;
    std::ptrdiff_t group = 1;  // the bytes that it reads as one reversed word
    ByteOrder order = ByteOrder::Little;

    // The image blocks that it gets when it asks for the given device blocks.
    std::vector<int> Read(const SchemeRig& rig, u32 socket, sim::BlockRange reserve,
                          const std::vector<u32>& blocks) const {
        const std::map<u32, u32> replacements = Mount(rig, socket, reserve);
        std::vector<int> found;
        for (u32 block : blocks) {
            found.push_back(rig.BlockAt(socket, replacements.contains(block) ? replacements.at(block) : block));
        }
        return found;
    }

    std::map<u32, u32> Mount(const SchemeRig& rig, u32 socket, sim::BlockRange reserve) const {
        const auto load = order == ByteOrder::Little ? LoadLe16 : LoadBe16;
        std::map<u32, u32> replacements;
        for (u32 block = reserve.first; block <= reserve.last; ++block) {
            const ByteVector signature = Reversed(rig.Read(socket, block, 0, 0, 8), group);
            if (signature != Ascii("ULOCKPCH") && signature != Ascii("LOCKPCHD")) continue;
            const ByteVector map = Reversed(rig.Read(socket, block, map_page, 0, 512), group);
            EXPECT_EQ(load(map, 0), 0xFCFE);
            for (std::size_t at = 4; at < map.size() && load(map, at) != 0xFFFF; at += 4) {
                replacements[load(map, at)] = reserve.first + load(map, at + 2);
            }
        }
        return replacements;
    }
};

}  // namespace nandgang::test::gbbm2
