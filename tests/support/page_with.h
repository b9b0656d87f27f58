// Expected pages, spelt as the fields that differ from a ground.
#pragma once

#include "support/SchemeRig.h"

namespace nandgang::test {

using PageFields = std::initializer_list<std::pair<u32, ByteVector>>;

inline ByteVector Overlaid(ByteVector page, PageFields fields) {
    for (const auto& [offset, bytes] : fields) std::ranges::copy(bytes, &page.at(offset));
    return page;
}

// A page of 0xFF with these fields in it.
inline ByteVector PageWith(u32 size, PageFields fields) {
    return Overlaid(ByteVector(size, 0xFF), fields);
}

template <std::size_t kSize>
ByteVector AsVector(const std::array<u8, kSize>& code) {
    return {code.begin(), code.end()};
}

}  // namespace nandgang::test
