// The software ECC of Linux MTD for a page of 512 bytes, laid around the bad-block mark:
//
// spare bytes  content
// 0, 1, 2      code of main bytes 0-255
// 3, 6, 7      code of main bytes 256-511
#pragma once

#include "bbm/pages.h"
#include "ecc/hamming_3b256.h"

namespace nandgang {

inline void WriteMtdSpare(const BadBlockMgr& scheme, Bytes page) {
    PageWriter writer(scheme, page);
    const EccCode<3> first = Calculate_ecc_for_256B(writer.Sector<kHalfSectorBytes>());
    const EccCode<3> second = Calculate_ecc_for_256B(writer.Sector<kHalfSectorBytes>(kHalfSectorBytes));
    writer.At(scheme.m_mainarea_sz_bytes).Copy(first).U8(second[0]).Skip(2).U8(second[1]).U8(second[2]);
}

}  // namespace nandgang
