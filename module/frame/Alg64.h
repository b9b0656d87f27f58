// The view of an algorithm that gives the records of a device too large for 32-bit addresses.
#pragma once

#include "frame/DeviceRecords.h"

namespace nandgang {

class Alg64 {
public:
    Alg64(const DEVSECTORGROUPS* groups, const DEVPARMS_64* parms64)
        : m_pDevSectorGroups(groups), m_pDevParms64(parms64) {}

    // Both are null for a device that has a DEVSECTORS table.
    virtual const DEVSECTORGROUPS* GetDevSectorGroups() { return m_pDevSectorGroups; }
    virtual const DEVPARMS_64* GetDevParms64() { return m_pDevParms64; }

    virtual ~Alg64() = default;

protected:
    const DEVSECTORGROUPS* m_pDevSectorGroups;
    const DEVPARMS_64* m_pDevParms64;
};

}  // namespace nandgang
