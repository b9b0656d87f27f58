// A rig's scheme without the algorithm, for the parameters and the calls that no simulated job comes to.
#pragma once

#include "bbm/BadBlockMgr.h"
#include "sim/Programmer.h"
#include "support/SchemeRig.h"

namespace nandgang::test {

// Initialized for an image that ends `missing_blocks` before the device does. Throws the sim::ErrorReport of a refusal.
inline std::unique_ptr<BadBlockMgr> BareScheme(SchemeRig& rig, u32 missing_blocks = 0) {
    const Geometry& device = rig.GetHost().GetImage().DeviceGeometry();
    const BadBlockMgr::BB_SCHEME_PARAMS params{.dev_blocks = device.blocks,
                                               .img_blocks = device.blocks - missing_blocks,
                                               .pages_per_block = device.pages_per_block,
                                               .max_bad_blocks = device.max_bad_blocks,
                                               .page_size = device.main_bytes / device.WordBytes(),
                                               .spare_size = device.spare_bytes / device.WordBytes(),
                                               .api_p = &rig.GetHost(),
                                               .word_bits = static_cast<u8>(device.bus_bits)};
    std::unique_ptr<BadBlockMgr> scheme(BadBlockMgr::Construct(&params, nullptr));
    scheme->Initialize();
    return scheme;
}

}  // namespace nandgang::test
