// A device of any geometry: the records that a device file for it would hold, and the chip that goes with them.
#pragma once

#include "frame/QXAlgorithm.h"
#include "sim/NandChip.h"

namespace nandgang::sim {

// With 512-byte pages it has one-cycle reads and the algorithm's default mark position, with larger ones
// two-cycle reads and the mark at the start of the spare area.
struct SimulatedDevice {
    explicit SimulatedDevice(const Geometry& geometry);

    // Stands in for AlgoCreate. The algorithm points into the records, so they must outlive it.
    QXAlgorithm* CreateAlgorithm();

    ChipSpec chip;
    DEVPARMS parms;
    std::vector<DEVSECTORS> sectors;
    StdNandParamsPins nand;
};

// The default geometry gives the chip of the device file.
ChipSpec ChipSpecFor(const Geometry& geometry);

}  // namespace nandgang::sim
