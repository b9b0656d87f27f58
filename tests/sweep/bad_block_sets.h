// The sets of bad blocks that the sweep tries on a job.
#pragma once

#include <set>

#include "sampling.h"
#include "sim/Job.h"

namespace nandgang::test {

using BadBlocks = std::set<u32>;

// None; scattered; adjacent; at the edges of the areas that the job's settings and selection suggest, and of the
// blocks that it was seen to write; and as many as a limit allows, and one more.
std::vector<BadBlocks> BadBlockSets(const sim::Job& job, const std::set<u32>& written_blocks, Dice& dice);

// How many bad blocks the job allows a device.
u32 AllowedBadBlocks(const sim::Job& job);

// "{3, 17-20}"
std::string Describe(const BadBlocks& blocks);

}  // namespace nandgang::test
