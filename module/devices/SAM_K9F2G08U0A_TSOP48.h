// The records of this build's device: 2048 blocks of 64 pages of 2048 + 64 bytes, 8 bits wide, in a 48-pin TSOP.
#pragma once

#include "frame/DeviceRecords.h"

namespace nandgang::device {

inline constexpr u32 kBlocks = 2048;
inline constexpr u32 kPinCount = 48;

extern DEVPARMS _parms;
extern const std::array<DEVPINS, kPinCount> _pins;
extern const std::array<DEVSECTORS, kBlocks> _sects;
extern const StdNandParamsPins alg_params;

}  // namespace nandgang::device
