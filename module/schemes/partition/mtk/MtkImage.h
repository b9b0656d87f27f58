// Reads the tables that an MTK image carries.
#pragma once

#include "bbm/BadBlockMgr.h"

namespace nandgang {

class MtkImage {
public:
    static constexpr u32 kWordBytes = 4;

    // `pairs_swapped`: the image has the two bytes of each bus word in the opposite order to the target's.
    MtkImage(const BadBlockMgr& scheme, bool pairs_swapped) : m_scheme(&scheme), m_pairs_swapped(pairs_swapped) {}

    bool Holds(u64 offset, u64 length) const {
        return offset + length <= m_scheme->ImageOffset(m_scheme->m_img_blocks);
    }

    // The bytes as they stand in the image; error 553 for any beyond it.
    void Copy(u64 offset, Bytes to) const {
        if (!Holds(offset, to.size())) m_scheme->RaiseError(ERR_CONFIG, "Image Error: A table lies beyond the image.");
        m_scheme->CopyFromImage(offset, to, ERR_CONFIG);
    }

    // Turns the image's byte order into the target's, and back.
    void Reorder(Bytes bytes) const {
        if (m_pairs_swapped) ReverseGroups(bytes, 2);
    }

    // Word `index` of the little-endian words from `offset` on.
    u32 Word(u64 offset, u32 index = 0) const {
        std::array<u8, kWordBytes> bytes{};
        Copy(offset + u64{index} * kWordBytes, bytes);
        Reorder(bytes);
        return LoadLe32(bytes);
    }

private:
    const BadBlockMgr* m_scheme;
    bool m_pairs_swapped;
};

}  // namespace nandgang
