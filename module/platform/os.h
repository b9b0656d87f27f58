// The operating system's services that the module calls. They are left undefined in the module: the
// programmer's OS supplies them, or the simulated one.
#pragma once

#include "platform/types.h"

namespace nandgang::os {

// Writes to the debug channel.
[[gnu::format(printf, 1, 2)]] void dbgprintf(const char* format, ...);

// Suspends the calling process.
void delay(u32 milliseconds);

}  // namespace nandgang::os
