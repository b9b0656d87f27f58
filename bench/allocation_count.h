// Counts the program's calls of operator new.
#pragma once

#include "platform/types.h"

namespace nandgang::bench {

u64 HeapAllocations();

}  // namespace nandgang::bench
