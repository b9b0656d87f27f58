/*
 * Checks the searching Skip and SkipDown of BadBlockList against plain walks over the same
 * entries, for lists with runs, repeats, none at all and numbers near the top of u32.
 */
#include <random>

#include "bbm/BadBlockList.h"
#include "sim/Host.h"
#include "support/SchemeRig.h"

namespace nandgang::test {
namespace {

// Skipping as a walk over the list, one bad block at a time: what the bisections must agree with.
u32 WalkUp(const BadBlockList& list, u32 block, u32 start) {
    // The entries must ascend. With 1, 4 and 5 bad, block 3 goes to 4, 5 and then 6, each bad
    // block at or below the moving target pushing it on by one.
    for (const BB_LIST_ENTRY& bad : list) {
        if (bad.block < start) continue;
        if (bad.block > block || block == kNoBlock) break;
        ++block;
    }
    return block;
}

// From block 5 with 1, 4 and 5 bad it goes to 4, then 3, where the entry 1 ends the walk. Below
// block 0 the count wraps to the top of u32, where the next lower entry ends it.
u32 WalkDown(const BadBlockList& list, u32 block, u32 top) {
    for (auto bad = list.Entries().rbegin(); bad != list.Entries().rend(); ++bad) {
        if (bad->block > top) continue;
        if (bad->block < block) break;
        --block;
    }
    return block;
}

struct ListCase {
    const char* name;
    std::vector<u32> bad_blocks;
};

std::vector<ListCase> Cases() {
    // A fixed seed gives the same list on each run, with about one block in fifty bad.
    std::mt19937 random(13);
    std::vector<u32> sparse;
    for (u32 block = 0; block < 4096; ++block) {
        if (random() % 50 == 0) sparse.push_back(block);
    }
    std::vector<u32> runs{0, 1, 2, 3, 10, 11, 12, 30, 0xFFFFFFFD, 0xFFFFFFFE};
    return {{"sparse", sparse},
            {"runs from block 0 and up to the end of the numbers", runs},
            {"a block listed twice", {4, 7, 7, 8, 20}},
            {"the same block three times", {0, 0, 0, 1, 5}},
            {"empty", {}}};
}

TEST(BadBlockList, SkipsAsAWalkOverTheListDoes) {
    SchemeRig rig(scheme::BBMgr_Skip);
    for (const ListCase& listed : Cases()) {
        // The extra place gives the empty case a capacity of one rather than none.
        BadBlockList list(rig.GetHost(), listed.bad_blocks.size() + 1);
        for (u32 block : listed.bad_blocks) list.Add(block);
        const std::vector<u32> marks{0, 1, 3, 7, 11, 29, 100, 2047, 4095, 0xFFFFFFFC, 0xFFFFFFFE, kNoBlock};
        for (u32 block : marks) {
            for (u32 start : marks) {
                ASSERT_EQ(list.Skip(block, start), WalkUp(list, block, start))
                    << listed.name << ": " << block << " from " << start;
                ASSERT_EQ(list.SkipDown(block, start), WalkDown(list, block, start))
                    << listed.name << ": " << block << " from " << start;
            }
        }
        for (u32 block = 0; block < 4200; ++block) {
            ASSERT_EQ(list.Skip(block, 0), WalkUp(list, block, 0)) << listed.name << ": " << block;
            ASSERT_EQ(list.SkipDown(block), WalkDown(list, block, kNoBlock)) << listed.name << ": " << block;
        }
    }
}

}  // namespace
}  // namespace nandgang::test
