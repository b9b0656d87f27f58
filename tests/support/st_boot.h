// For the tests of targets that boot through ST's flash controller: the pages that they expect to find.
#pragma once

#include <map>

#include "ecc/hamming_3b512.h"
#include "support/SchemeRig.h"
#include "support/expected_pages.h"

namespace nandgang::test {

// As these targets store them: the low half first, and each half high byte first.
inline ByteVector StWords(std::initializer_list<u32> values) {
    ByteVector bytes;
    for (u32 value : values) bytes = Join({bytes, Be16({value & 0xFFFF, value >> 16})});
    return bytes;
}

// What an X-Loader header in block `from` calls byte `offset` of block `to`.
inline ByteVector StAddress(u32 from, u32 to, u32 offset = 0) {
    return StWords({(to - from) * 0x20000 + offset - 0x800});
}

// The image's page with these fields written over it, and nothing but its sectors' codes in the spare area.
inline ByteVector StPatched(ByteVector page, const std::map<u32, ByteVector>& fields) {
    for (const auto& [at, bytes] : fields) Put(page, at, bytes);
    page.resize(2048);
    const ByteVector exchanged = Swapped(page);
    for (u32 sector = 0; sector < 4; ++sector) {
        const auto code = EccGen3(EccSectorOf(exchanged, sector), true);
        page = Join({page, {0xFF, 0xFF, code[1], code[0], 0xFF, code[2]}, ByteVector(10, 0xFF)});
    }
    return page;
}

}  // namespace nandgang::test
