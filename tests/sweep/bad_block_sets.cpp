/*
 * Chooses the sets of bad blocks with which a job is tried. Candidates come from the borders of
 * written runs, from borders guessed out of the job's settings and selection, and from counts at
 * and just above the limits. Dice thin out the candidates and scatter further blocks, and
 * duplicates are dropped at the end.
 */
#include "bad_block_sets.h"

namespace nandgang::test {
namespace {

constexpr u32 kLargestLimit = 128;  // a setting up to this may be a count of spare blocks

// The settings that could be numbers or counts of blocks.
std::set<u32> BlockLikeSettings(const sim::Job& job) {
    std::set<u32> values;
    for (const auto& [name, setting] : job.settings) {
        const u32* value = std::get_if<u32>(&setting);
        // Settings of another type give a null pointer, and a value at or past the device's end
        // cannot be a block number in it.
        if (name != sim::kSchemeSetting && value != nullptr && *value < job.DeviceGeometry().blocks)
            values.insert(*value);
    }
    return values;
}

// The blocks on both sides of each border, a border being named by the block after it.
std::vector<u32> BlocksBeside(const std::set<u32>& borders, u32 device_blocks) {
    std::set<u32> blocks;
    for (u32 border : borders) blocks.insert({border - 1, border});
    // Border 0 inserts 0 and, by wrapping, the largest u32. The bounds cut off both, along with
    // whatever lies past the device.
    return {blocks.upper_bound(0), blocks.lower_bound(device_blocks)};
}

// Blocks 4, 5, 6 and 9 give the borders 4, 7, 9 and 10. For block 0, `block - 1` wraps to a number
// that is not in the set, so 0 counts as the start of a run.
std::set<u32> BordersOfRuns(const std::set<u32>& blocks) {
    std::set<u32> borders;
    for (u32 block : blocks) {
        if (!blocks.contains(block - 1)) borders.insert(block);
        if (!blocks.contains(block + 1)) borders.insert(block + 1);
    }
    return borders;
}

std::set<u32> BordersOfAreas(const sim::Job& job) {
    const u32 end = job.DeviceGeometry().blocks;
    std::set<u32> borders{end / 2, end - AllowedBadBlocks(job)};
    const std::set<u32> values = BlockLikeSettings(job);
    for (u32 value : values) {
        // A value may count from either end of the device, or be a start to which another value is
        // the length: 240 and 16 also give 256.
        borders.insert({value, end - value});
        for (u32 size : values) borders.insert(value + size);
    }
    for (const sim::BlockRange& range : job.program_blocks.value_or(std::vector<sim::BlockRange>{})) {
        borders.insert({range.first, range.last + 1});
    }
    return borders;
}

// Block 0 is left out of these, because it alone fails a device under most schemes.
BadBlocks Adjacent(u32 first, u32 count, u32 device_blocks) {
    count = std::min(count, device_blocks - 1);
    // Moves the run so that it fits between block 1 and the device's end: with 1024 blocks, a run
    // of 3 asked for at 1024 becomes 1021 to 1023.
    first = std::clamp(first, 1U, device_blocks - count);
    BadBlocks blocks;
    while (blocks.size() < count) blocks.insert(first++);
    return blocks;
}

BadBlocks Scattered(u32 count, u32 device_blocks, Dice& dice) {
    // Repeated draws add nothing to the set, so the count is capped at the blocks that exist
    // besides block 0; a higher one would never be reached.
    BadBlocks blocks;
    while (blocks.size() < std::min(count, device_blocks - 1)) blocks.insert(1 + dice.Below(device_blocks - 1));
    return blocks;
}

BadBlocks SomeOf(const std::vector<u32>& blocks, u32 count, Dice& dice) {
    const std::vector<u32> picked = dice.Pick(blocks, count);
    return {picked.begin(), picked.end()};
}

}  // namespace

// The job's setting takes precedence over the geometry's figure; std::get throws if it is not a
// u32.
u32 AllowedBadBlocks(const sim::Job& job) {
    const auto setting = job.settings.find("BB: max allowed");
    return setting != job.settings.end() ? std::get<u32>(setting->second) : job.DeviceGeometry().max_bad_blocks;
}

std::vector<BadBlocks> BadBlockSets(const sim::Job& job, const std::set<u32>& written_blocks, Dice& dice) {
    const u32 end = job.DeviceGeometry().blocks;
    const std::vector<u32> written(written_blocks.upper_bound(0), written_blocks.end());
    const std::vector<u32> written_edges = BlocksBeside(BordersOfRuns(written_blocks), end);
    const std::vector<u32> area_edges = BlocksBeside(BordersOfAreas(job), end);

    std::vector<BadBlocks> sets{{}, {0}, {1}, {end - 1}, {end - 2}, {1, end - 2, end - 1}};
    for (u32 edge : dice.Pick(written_edges, 8)) sets.push_back({edge});
    // Starting one block early puts the edge in the middle of the three, except at block 1, where
    // the run is moved to 1 to 3.
    for (u32 edge : dice.Pick(written_edges, 3)) sets.push_back(Adjacent(edge - 1, 3, end));
    for (u32 count : {2, 4}) {
        sets.push_back(SomeOf(written_edges, count, dice));
        sets.push_back(SomeOf(area_edges, count, dice));
        sets.push_back(SomeOf(written, count, dice));
        // Joins both kinds of edge case in one device, which has up to twice `count` bad blocks.
        sets.back().merge(SomeOf(area_edges, count, dice));
        sets.push_back(Scattered(3 * count, end, dice));
    }

    const u32 allowed = AllowedBadBlocks(job);
    for (u32 count : {allowed, allowed + 1}) {
        // Starting at `end` relies on Adjacent to push the run back against the last block.
        sets.insert(sets.end(), {Adjacent(1, count, end), Adjacent(end, count, end), Scattered(count, end, dice)});
    }
    const std::set<u32> values = BlockLikeSettings(job);
    // Takes values from 2 to 128 as possible limits, each tried exactly and exceeded by one.
    for (u32 limit : dice.Pick<u32>({values.upper_bound(1), values.upper_bound(kLargestLimit)}, 2)) {
        const u32 first = written.empty() ? 1 : written[dice.Below(written.size())];
        sets.insert(sets.end(), {Adjacent(first, limit, end), Adjacent(first, limit + 1, end)});
    }

    std::ranges::sort(sets);
    // unique drops only neighbouring duplicates, hence the sort before it.
    sets.erase(std::unique(sets.begin(), sets.end()), sets.end());
    return sets;
}

std::string Describe(const BadBlocks& blocks) {
    std::string text;
    for (u32 block : blocks) {
        // Blocks 3, 4, 5 and 9 give "{3-5, 9}": 3 and 9 start runs, 5 closes one, and 4 adds
        // nothing.
        if (!blocks.contains(block - 1)) {
            text.append(text.empty() ? "" : ", ").append(std::to_string(block));
        } else if (!blocks.contains(block + 1)) {
            text.append("-").append(std::to_string(block));
        }
    }
    return "{" + text + "}";
}

}  // namespace nandgang::test
