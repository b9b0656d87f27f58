// A page of the bad-block map that the mixed-style partitions carry: the sectors and two-bit entries of a
// LinBbtTable, with other spare bytes.
//
// bytes of a sector  content
// 0-511              the entries of 2048 blocks; those of a page follow those of the page before
// 512                second sector only: version 1
// 514-517            first sector only: the signature
// 518-527            BbMapRs10Ecc of bytes 0-511
//
// Every other byte is the image's.
#pragma once

#include "schemes/partition/LinBbtTable.h"

namespace nandgang {

class BbMapTable {
public:
    // `bytes` is, or is to be, page `page` of its block.
    BbMapTable(const BadBlockMgr& scheme, Bytes bytes, u32 page)
        : m_scheme(&scheme), m_table(scheme, bytes, page * BlocksPerPage(scheme)) {}

    static u32 BlocksPerPage(const BadBlockMgr& scheme) {
        return scheme.m_mainarea_sz_bytes * LinBbtTable::kEntriesPerByte;
    }
    static u32 SectorsPerPage(const BadBlockMgr& scheme) { return scheme.m_page_sz_bytes / kSectorWithSpareBytes; }

    void Write(std::string_view signature, const BadBlockList& bad_blocks) const;

    // The spare bytes of a page's first sector with either signature, whatever the entries.
    static NearestErasedSpare FirstSpareNearestErased();

    // Sets the DUT's bit in `bb_info` for each block that is not listed as good, as far as the sectors are intact.
    // True when all of them are.
    bool Read(u32 dut, Bytes bb_info) const;

private:
    const BadBlockMgr* m_scheme;
    LinBbtTable m_table;
};

}  // namespace nandgang
