/*
 * Registers the header's boot code and file system scheme under id 9.
 */
#include "schemes/partition/BBMgr_QualcommEFS.h"

#include "bbm/registry.h"

namespace nandgang {

NANDGANG_SCHEME(BBMgr_QualcommEFS, 9, "Qualcomm MSM6100 EFS style", BBMgr_QualcommEFS);

}  // namespace nandgang
