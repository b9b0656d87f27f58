// What the operating system's start code takes from the module. This is the one place that ties the frame to
// the device file and the schemes.
#pragma once

#include "platform/os.h"

namespace nandgang {

extern "C" {

// The algorithm process: its descriptor, its body, and its id once the start code has created it.
extern const os::ProcessDescriptor zzlm_alg_mainpdb;
void lm_alg_main();
extern os::PROCESS lm_alg_main_;

// The bytes that the start code sets aside for `new` and `malloc`.
extern const u32 __heap_size;  // NOLINT(bugprone-reserved-identifier): the start code's name for it

// Gives every module-wide value its first state. Runs at each load, before the algorithm process starts.
void RunModuleInitialisers();
}

}  // namespace nandgang
