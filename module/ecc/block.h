// What the check codes take and give. A code takes a span of exactly the size that it covers and returns its
// bytes in the order in which they are stored.
#pragma once

#include <array>
#include <span>

#include "platform/page_sizes.h"

namespace nandgang {

template <std::size_t kSize>
using EccBlock = std::span<const u8, kSize>;
using EccSector = EccBlock<kSectorBytes>;

template <std::size_t kSize>
using EccCode = std::array<u8, kSize>;

}  // namespace nandgang
