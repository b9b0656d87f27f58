// Header blocks that never move, copies of the boot code with a reserve behind them, and up to five file-system
// partitions. The headers tell the target where the boot code lies and which blocks are bad, and a device that has
// been programmed before can be asked for its bad blocks through them.
//
// Page 0 of a header block is the image's, but for (little-endian)
//   0-3     checksum of bytes 4-59          20-23   number of this copy of the header
//   16-19   blocks of the device            24-39   first block of each of four boot-code copies
// Page 1 has a bit for each block, set for a bad one. Spare bytes 16 c + 8 and 16 c + 9 of both pages hold the code
// of the page's c-th 528 bytes. On a 16-bit bus the finished page has the bytes of each word exchanged, those from
// the image too: a page 0 that has been read from a device is therefore not fit to be an image's.
#include "bbm/BBMgr_Skip.h"
#include "bbm/pages.h"
#include "bbm/registry.h"
#include "ecc/icera_ecc.h"

namespace nandgang {
namespace {

constexpr u32 kDescriptionPage = 0;
constexpr u32 kBitmapPage = 1;

constexpr u32 kChecksummedOffset = 4;
constexpr u32 kChecksummedBytes = 56;
constexpr u32 kDeviceBlocksOffset = 16;
constexpr u32 kListedBootCopies = 4;

constexpr u32 kCodeOffset = 8;

constexpr std::array kOrdinals{"1st", "2nd", "3rd", "4th", "5th"};

// The target folds the carry with OR, not with an addition, and leaves out every fourth byte.
u32 CalculateChecksumI4(ConstBytes data) {
    u32 sum = 0;
    for (std::size_t at = 0; at < data.size(); at += 4) {
        sum += u32{LoadLe16(data, at)} << 8 | data[at + 2];
        sum = (sum & 0xFFFF) | sum >> 16;
    }
    return ~sum;
}

struct FsPartition {
    BlockRange data;  // empty: not used
    u32 bbmax = 0;

    bool IsUsed() const { return data.count != 0; }
};

class BBMgr_ICERA : public SkipScheme {
public:
    using SkipScheme::SkipScheme;
    ~BBMgr_ICERA() override { dbgprintf("BBMgr_ICERA: dtor\n"); }

    void Initialize() override;
    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override;
    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override;
    bool BBMDisturbBlankCheck() override { return AllowsBadHeaders(); }

    int BB_QueryStyle() override { return BBMARK_TABLE; }
    int BB_InitialHandleBBMark() override;
    int BB_TableGetNumPages() override { return static_cast<int>(m_dwNumHeaderCpy); }
    int BB_TableQueryPage(int index, int& blk, int& page) override;
    int BB_TableAnalyzeResult(int index, const PerDut<std::span<const u16>>& bufs) override;
    bool BB_GetBadBlockInfo(Bytes bb_info) override;

private:
    bool AllowsBadHeaders() const { return m_dwMaxBBallowedWithinHeaderArea != 0; }
    u32 Chunks() const { return m_page_sz_bytes / kIceraChunkBytes; }
    u32 CodeOffset(u32 chunk) const { return m_mainarea_sz_bytes + chunk * kSectorSpareBytes + kCodeOffset; }

    void ReadSettings();
    void ReadFsPartition(u32 index);
    void FindAllowance(u32 index);
    void FindBootReserve();
    void RequireSuitableDevice() const;
    void DeselectUnused();
    void PrintLayout() const;
    const FsPartition* FindFSPartition(u32 block) const;

    void PrepareDevice(u32 dut) override;
    void WriteDescription(u32 dut, u32 blk, Bytes page) const;
    void WriteBitmap(u32 dut, Bytes page) const;
    u16 WriteCode(Bytes page, u32 chunk) const;
    bool CodesMatch(u32 dut, int index, Bytes page) const;

    u32 m_dwNumHeaderCpy = 4;
    u32 m_dwMaxBBallowedWithinHeaderArea = 0;
    u32 m_dwBootCodeBlocks = 1;
    u32 m_dwBootCodeCopies = 4;
    u32 m_dwImageFSStartBlock = 16;
    u32 m_boot_reserve = 0;
    std::array<FsPartition, kOrdinals.size()> m_fs;

    DutPages m_page{*this};
    HostArray<u8> m_BadBlockInfo_p{Host(), m_dev_blocks, 0, "assert failed: m_BadBlockInfo_p",
                                   UnderOwnName(ERR_INTERNAL)};
    u32 m_headers_read = 0;
};

void BBMgr_ICERA::Initialize() {
    dbgprintf("BBMgr_ICERA::Initialize ()\n");
    dbgprintf("m_mainarea_sz_bytes = #%u, m_spare_sz_bytes = #%u, m_page_sz_bytes = #%u\n", m_mainarea_sz_bytes,
              m_spare_sz_bytes, m_page_sz_bytes);
    BadBlockMgr::Initialize();

    ReadSettings();
    for (u32 index = 0; index < m_fs.size(); ++index) ReadFsPartition(index);
    for (u32 index = 0; index < m_fs.size(); ++index) FindAllowance(index);
    FindBootReserve();
    RequireSuitableDevice();
    DeselectUnused();
    PrintLayout();
}

void BBMgr_ICERA::ReadSettings() {
    m_dwNumHeaderCpy = Setting("ICERA: Header Copies", m_dwNumHeaderCpy);
    m_dwBootCodeBlocks = Setting("ICERA: Boot Code Blocks", m_dwBootCodeBlocks);
    m_dwBootCodeCopies = Setting("ICERA: Boot Code Copies", m_dwBootCodeCopies);
    m_dwImageFSStartBlock = Setting("ICERA: Filesystem Start Block", m_dwImageFSStartBlock);
    m_dwMaxBBallowedWithinHeaderArea = Setting("ICERA: Max BB in Header Area");
    if (u64{m_dwMaxBBallowedWithinHeaderArea} + 1 >= m_dwNumHeaderCpy) {
        RaiseError(ERR_CONFIG, "Too many BB allowed in header area!");
    }
}

// A start that is out of range leaves the partition unused, and a length that is has it reach to the image's end.
void BBMgr_ICERA::ReadFsPartition(u32 index) {
    u32 start = m_dwImageFSStartBlock;
    if (index > 0) {
        start = Setting(Message("ICERA: Filesystem %s Partition Start Block", kOrdinals[index]).Text());
        if (start <= m_dwImageFSStartBlock) start = NumBlocksProgGet();
    }
    BlockRange& data = m_fs[index].data;
    data = BlockRange::Between(start, NumBlocksProgGet());
    const u32 blocks = Setting(Message("ICERA: Filesystem %s Partition Blocks", kOrdinals[index]).Text());
    if (blocks != 0) data.count = std::min(data.count, blocks);
}

// A partition may have as many bad blocks as there is room before the next one up.
void BBMgr_ICERA::FindAllowance(u32 index) {
    FsPartition& partition = m_fs[index];
    if (!partition.IsUsed()) return;

    std::optional<u32> next;
    for (u32 other = 0; other < m_fs.size(); ++other) {
        const u32 start = m_fs[other].data.first;
        if (!m_fs[other].IsUsed() || start <= partition.data.first) continue;
        if (!next || start < m_fs[*next].data.first) next = other;
    }
    partition.bbmax = next ? m_fs[*next].data.first - partition.data.End() : m_max_bad_blocks;
    if (!next || m_fs[*next].data.first >= partition.data.End()) return;

    dbgprintf("ERROR, current FS partition[#%u], start blok = #%u, used data blocks = #%u, bb max = #%d\n", index,
              partition.data.first, partition.data.count, static_cast<int>(partition.bbmax));
    dbgprintf("ERROR, next FS partition[#%u], start blok = #%u\n", *next, m_fs[*next].data.first);
    RaiseError(ERR_CONFIG, "FS partition settings overlapped!");
}

void BBMgr_ICERA::FindBootReserve() {
    const u64 boot_end = m_dwNumHeaderCpy + u64{m_dwBootCodeBlocks} * m_dwBootCodeCopies;
    if (m_dwImageFSStartBlock < boot_end || m_dwImageFSStartBlock > m_dev_blocks) {
        RaiseError(ERR_CONFIG, "Filesystem start block error");
    }
    m_boot_reserve = m_dwImageFSStartBlock - static_cast<u32>(boot_end);
}

void BBMgr_ICERA::RequireSuitableDevice() const {
    RequireImageFitsDevice();
    if (m_max_bad_blocks == m_dev_blocks) RaiseError(ERR_CONFIG, "UBA start block is in RBA area.");
    RequireGeometry(Chunks() != 0 && m_spare_sz_bytes >= Chunks() * kSectorSpareBytes, "16 spare bytes for each 512");
    RequireGeometry(m_dev_blocks <= m_mainarea_sz_bytes * 8, "a page with a bit for every block");
}

void BBMgr_ICERA::DeselectUnused() {
    Deselect({m_dwImageFSStartBlock - m_boot_reserve, m_boot_reserve}, Selection::Program);
    for (u32 block = m_dwImageFSStartBlock; block < NumBlocksProgGet(); ++block) {
        if (FindFSPartition(block) == nullptr) Deselect({block, 1}, Selection::Program);
    }
    CommitSelection();
}

void BBMgr_ICERA::PrintLayout() const {
    dbgprintf("BBMgr_ICERA:\n");
    dbgprintf("m_dwNumHeaderCpy = #%u, m_dwMaxBBallowedWithinHeaderArea = #%u\n", m_dwNumHeaderCpy,
              m_dwMaxBBallowedWithinHeaderArea);
    dbgprintf("m_dwBootCodeBlocks = #%u, m_dwBootCodeCopies = #%u, m_dwImageFSStartBlock = #%u\n", m_dwBootCodeBlocks,
              m_dwBootCodeCopies, m_dwImageFSStartBlock);
    for (u32 index = 0; index < m_fs.size(); ++index) {
        if (!m_fs[index].IsUsed()) continue;
        dbgprintf("FS partition[#%u], start blok = #%u, used data blocks = #%u, bb max = #%u\n", index,
                  m_fs[index].data.first, m_fs[index].data.count, m_fs[index].bbmax);
    }
}

const FsPartition* BBMgr_ICERA::FindFSPartition(u32 block) const {
    for (const FsPartition& partition : m_fs) {
        if (partition.data.Contains(block)) return &partition;
    }
    return nullptr;
}

void BBMgr_ICERA::PrepareDevice(u32 dut) {
    const u32 socket = SocketOfDut(dut);
    const auto excess = [&](BlockRange area, u32 allowed) -> std::optional<u32> {
        const u32 count = BadBlocks(dut).CountIn(area);
        return count > allowed && StopRequested() == 0 ? std::optional(count) : std::nullopt;
    };

    if (const auto count = excess({0, m_dwNumHeaderCpy}, m_dwMaxBBallowedWithinHeaderArea)) {
        FailDut(dut, "There are too many bad blocks(%u) within header copy area on DUT%u, only #%u BB allowed\n",
                *count, socket, m_dwMaxBBallowedWithinHeaderArea);
    }
    if (const auto count = excess(BlockRange::Between(m_dwNumHeaderCpy, m_dwImageFSStartBlock), m_boot_reserve)) {
        FailDut(dut, "There are too many bad blocks(%u) within boot code copy area on DUT%u, only #%u BB allowed\n",
                *count, socket, m_boot_reserve);
    }
    for (u32 index = 0; index < m_fs.size(); ++index) {
        const auto& [data, bbmax] = m_fs[index];
        if (const auto count = excess({data.first, data.count + bbmax}, bbmax)) {
            FailDut(dut, "There are too many bad blocks(%u) within FS partition(%u) on DUT%u, only #%u BB allowed\n",
                    *count, index, socket, bbmax);
        }
    }
}

void BBMgr_ICERA::BlockNumTranslate(u32 logical, PhysBlocks& phys) {
    u32 start = logical < m_dwImageFSStartBlock ? m_dwNumHeaderCpy : m_dwImageFSStartBlock;
    if (const FsPartition* partition = FindFSPartition(logical)) start = partition->data.first;
    BlockNumTranslate_Skip(logical, phys, start);
}

ServedPage BBMgr_ICERA::PageDataGet(u32 blk, u32 page, ImagePageInfo& info) {
    ServedPage served = BadBlockMgr::PageDataGet(blk, page, info);
    if (blk >= m_dwNumHeaderCpy) return served;

    if (page == kDescriptionPage || page == kBitmapPage) {
        served = m_page.ServeOverlaid(page == kBitmapPage ? BlankPage() : served.data[0], [&](u32 dut, Bytes copy) {
            if (page == kBitmapPage) {
                WriteBitmap(dut, copy);
            } else {
                WriteDescription(dut, blk, copy);
            }
            for (u32 chunk = 0; chunk < Chunks(); ++chunk) WriteCode(copy, chunk);
            BBMgr_SwapEndian(copy);
        });
    }
    for (u32 dut : kDuts) {
        if (!AllowsBadHeaders() || !BadBlocks(dut).Contains(blk)) continue;
        served.mode = DATA_MODE_PER_SOCKET;
        served.data[dut] = {};
    }
    return served;
}

void BBMgr_ICERA::WriteDescription(u32 dut, u32 blk, Bytes page) const {
    PageWriter writer(*this, page);
    writer.At(kDeviceBlocksOffset).U32(m_dev_blocks).U8(blk).Fill(0, 3);
    for (u32 copy = 0; copy < kListedBootCopies; ++copy) {
        writer.U32(BadBlocks(dut).Skip(m_dwNumHeaderCpy + copy * m_dwBootCodeBlocks, m_dwNumHeaderCpy));
    }
    writer.At(0).U32(CalculateChecksumI4(writer.Span(kChecksummedOffset, kChecksummedBytes)));
}

void BBMgr_ICERA::WriteBitmap(u32 dut, Bytes page) const {
    PageWriter writer(*this, page);
    writer.Fill(0, m_mainarea_sz_bytes).At(0);
    for (const BB_LIST_ENTRY& bad : BadBlocks(dut)) writer.Bit(bad.block, true);
}

// The last chunk takes in the spare area: the codes of the chunks before it, and zeros in place of its own.
u16 BBMgr_ICERA::WriteCode(Bytes page, u32 chunk) const {
    PageWriter writer(*this, page);
    writer.At(CodeOffset(chunk)).U16(0);
    const EccCode<2> code = mphalnand_ECCCalculate(writer.Sector<kIceraChunkBytes>(chunk * kIceraChunkBytes));
    writer.At(CodeOffset(chunk)).Copy(code);
    return LoadLe16(code);
}

int BBMgr_ICERA::BB_InitialHandleBBMark() {
    m_headers_read = 0;
    std::ranges::fill(m_BadBlockInfo_p, 0);
    return 1;
}

int BBMgr_ICERA::BB_TableQueryPage(int index, int& blk, int& page) {
    if (static_cast<u32>(index) >= m_dwNumHeaderCpy) return 0;
    blk = index;
    page = kBitmapPage;
    return 1;
}

int BBMgr_ICERA::BB_TableAnalyzeResult(int index, const PerDut<std::span<const u16>>& bufs) {
    if (static_cast<u32>(index) >= m_dwNumHeaderCpy) return 0;
    for (u32 dut : kDuts) {
        if (!IsActive(dut)) continue;
        const Bytes page = m_page.FromBusWords(dut, bufs[dut]);
        if (!CodesMatch(dut, index, page)) return 0;
        for (u32 block = 0; block < m_dev_blocks; ++block) {
            if (PageReader(*this, page).Bit(0, block)) m_BadBlockInfo_p[block] |= DutBit(dut);
        }
    }
    m_headers_read = index + 1;
    return 1;
}

bool BBMgr_ICERA::CodesMatch(u32 dut, int index, Bytes page) const {
    for (u32 chunk = 0; chunk < Chunks(); ++chunk) {
        const u16 stored = PageReader(*this, page).U16(CodeOffset(chunk));
        const u16 computed = WriteCode(page, chunk);
        if (stored == computed) continue;

        dbgprintf("BBMgr_ICERA::BB_TableAnalyzeResult pageindex = #%d\n", index);
        dbgprintf("dut#%u ecc mismatch while  fragment = 0x%X, ecclocation = #%u offset = #%u\n", dut, chunk,
                  CodeOffset(chunk), chunk * u32{kIceraChunkBytes});
        dbgprintf("ecc = 0x%X, realecc = 0x%X\n", computed, stored);
        Post("BB_TableAnalyzeResult ECC mismatch!\n");
        return false;
    }
    return true;
}

bool BBMgr_ICERA::BB_GetBadBlockInfo(Bytes bb_info) {
    if (bb_info.size() < m_dev_blocks || m_headers_read != m_dwNumHeaderCpy) return false;
    std::ranges::copy(m_BadBlockInfo_p, bb_info.begin());
    return true;
}

}  // namespace

NANDGANG_SCHEME(BBMgr_ICERA, 152, "BBM ICERA", BBMgr_ICERA);

}  // namespace nandgang
