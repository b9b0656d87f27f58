// Up to sixteen partitions whose data is programmed whatever the host has selected.
#pragma once

#include "schemes/partition/QmpScheme.h"

namespace nandgang {

class BBMgr_GenericMPF : public QmpScheme {
public:
    using QmpScheme::QmpScheme;
    ~BBMgr_GenericMPF() override { dbgprintf("BBMgr_GenericMPF: dtor\n"); }

    void Initialize() override;
};

}  // namespace nandgang
