// The hand-shake by which the host gets the algorithm object, and later has it destroyed.
#pragma once

#include "frame/QXAlgorithm.h"
#include "platform/os.h"

namespace nandgang {

// Each request is answered with a signal of the same number.
inline constexpr os::SIGSELECT kHandOverSignal = 3;
inline constexpr os::SIGSELECT kDestroySignal = 4;

struct HostInterfaceSignal : os::SIGNAL {
    ProgAPI* api;
};

struct AlgorithmSignal : os::SIGNAL {
    QXAlgorithm* algorithm;
};

// The device file's creation function. Null when the object cannot be made.
QXAlgorithm* AlgoCreate();

// The work of the algorithm process: creates the object, hands it over, and serves the host from then on.
[[noreturn]] void LmAlgInit(QXAlgorithm* (*create)());

}  // namespace nandgang
