/*
 * Registers the plain skipping scheme that the header defines, under id 6.
 */
#include "schemes/partition/BBMgr_Qualcomm.h"

#include "bbm/registry.h"

namespace nandgang {

NANDGANG_SCHEME(BBMgr_Qualcomm, 6, "Qualcomm MSM6100 style", BBMgr_Qualcomm);

}  // namespace nandgang
