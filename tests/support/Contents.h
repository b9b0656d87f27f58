// What a chip holds, in a form that is cheap to keep and to compare, and the same on every build.
#pragma once

#include "sim/NandChip.h"

namespace nandgang::test {

// A digest of each page that is not erased.
using Contents = std::map<sim::PageAddress, u64>;

Contents ContentsOf(const sim::NandChip& chip);

std::optional<sim::PageAddress> FirstDifference(const Contents& one, const Contents& other);

}  // namespace nandgang::test
