// Eight partitions, the first three of which hold up to sixteen files each. Behind a file's data comes a header
// block with the addresses of its data blocks, which are corrected for each device whose bad blocks move them.
//
// The table takes bytes 16 to 511 of the header block's pages from page 1 on, 62 entries to a page:
//   0-3   byte address of the block on the device, counting main areas only     little-endian
//   4-5   number of the entry, from 1                                           little-endian
//   6-7   left as in the image
#include "bbm/BBMgr_Skip.h"
#include "bbm/BlockMap.h"
#include "bbm/pages.h"
#include "bbm/registry.h"
#include "ecc/hamming_3b512.h"
#include "schemes/partition/QmpPartitionTable.h"

namespace nandgang {
namespace {

constexpr u32 kPartitions = 8;
constexpr u32 kFilePartitions = 3;
constexpr u32 kFilesPerPartition = 16;
constexpr u32 kUnusedType = 0xFFFFFFFF;

constexpr u32 kEntriesPerPage = 62;
constexpr u32 kFirstEntryOffset = 16;
constexpr u32 kEntryBytes = 8;
constexpr u32 kEntryNumberOffset = 4;

constexpr u32 PageOfEntry(u32 entry) {
    return 1 + entry / kEntriesPerPage;
}

constexpr u32 OffsetOfEntry(u32 entry) {
    return kFirstEntryOffset + entry % kEntriesPerPage * kEntryBytes;
}

// Spare area of a header page. A and B are the codes of the two halves of the main area, T that of the tags.
//   0        A[2], bits 0-1 from T[0] bits 0-1      4, 6, 8-13   tags, as in the image
//   1        B[2], bits 0-1 from T[0] bits 2-3      5            bad-block mark
//   2, 3     A[0], A[1]                             7            T[2], bits 0-1 from T[0] bits 4-5
//   14, 15   B[0], B[1]
void WriteHeaderEcc(const PageWriter& page) {
    const Bytes spare = page.Span(kSectorBytes, kSectorSpareBytes);
    const std::array<u8, 8> tag_bytes{spare[4],  spare[6],  spare[8],  spare[9],
                                      spare[10], spare[11], spare[12], spare[13]};
    const EccCode<3> first = GenerateEcc(page.Sector<kHalfSectorBytes>());
    const EccCode<3> second = GenerateEcc(page.Sector<kHalfSectorBytes>(kHalfSectorBytes));
    const EccCode<3> tags = GenerateEcc(EccBlock<8>(tag_bytes));
    const auto with_tag_bits = [&](u8 code, u32 shift) {
        return static_cast<u8>((code & 0xFC) | (tags[0] >> shift & 0x03));
    };

    spare[0] = with_tag_bits(first[2], 0);
    spare[1] = with_tag_bits(second[2], 2);
    spare[2] = first[0];
    spare[3] = first[1];
    spare[7] = with_tag_bits(tags[2], 4);
    spare[14] = second[0];
    spare[15] = second[1];
}

struct Partition {
    QmpPartition place;
    bool used = false;
};

struct File {
    u32 start = 0;
    u32 end = 0;
    u32 header = 0;      // 0: the file has none
    bool moved = false;  // on any of the present devices

    // The blocks that have an entry in the header.
    BlockRange Listed() const { return header != 0 ? BlockRange::Inclusive(start, end) : BlockRange{}; }
};

class BBMgr_NXP_TV520 : public MappedScheme<BBMgr_Skip> {
public:
    using MappedScheme::MappedScheme;
    ~BBMgr_NXP_TV520() override { dbgprintf("BBMgr_NXP_TV520: dtor\n"); }

    void Initialize() override;
    int BadBlocksReadNotify() override;
    u32 NumBlocksProgGet() override { return GuaranteedGoodBlocks(); }
    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override;

private:
    void ReadPartitions();
    File ReadFile(u32 partition_number, u32 file_number) const;
    bool IsProgrammed(u32 block) const;
    bool IsInFile(u32 partition_index, u32 block) const;

    void PrepareDevice(u32 dut) override;
    bool HasMoved(u32 dut, u32 block) const;
    bool CheckTable(File& file) const;
    void CorrectEntries(const File& file, u32 dut, u32 page_number, Bytes page) const;

    std::array<Partition, kPartitions> m_partitions;
    HostArray<File> m_files{Host(), u64{kFilePartitions} * kFilesPerPartition};
    DutPages m_header_page{*this};
};

void BBMgr_NXP_TV520::Initialize() {
    BadBlockMgr::Initialize();
    ReadPartitions();
    for (u32 index = 0; index < m_files.size(); ++index) {
        m_files[index] = ReadFile(index / kFilesPerPartition + 1, index % kFilesPerPartition + 1);
    }
    RequireGeometry(m_mainarea_sz_bytes == kSectorBytes && m_spare_sz_bytes == kSectorSpareBytes,
                    "pages of 512 + 16 bytes");

    for (u32 block = 0; block < m_dev_blocks; ++block) {
        if (!IsProgrammed(block)) Deselect({block, 1}, Selection::Program);
    }
}

void BBMgr_NXP_TV520::ReadPartitions() {
    for (u32 index = 0; index < kPartitions; ++index) {
        auto& [place, used] = m_partitions[index];
        place.start = NumberedSetting("NXP Partition %u Start", index + 1);
        place.end = NumberedSetting("NXP Partition %u End", index + 1);
        used = NumberedSetting("NXP Partition %u Type", index + 1) != kUnusedType;
        if (!used) continue;

        if (place.end > m_dev_blocks) RaiseError(ERR_CONFIG, "Partition End Address exceeds device size.");
        for (const Partition& earlier : std::span(m_partitions).first(index)) {
            if (earlier.used && earlier.place.Blocks().Overlaps(place.Blocks())) {
                RaiseError(ERR_CONFIG, "Partition overlap.");
            }
        }
    }
    if (std::ranges::none_of(m_partitions, &Partition::used)) RaiseError(ERR_CONFIG, "No partition is in use.");
}

File BBMgr_NXP_TV520::ReadFile(u32 partition_number, u32 file_number) const {
    const Message name("NXP Partition %u File %u", partition_number, file_number);
    const auto setting = [&](const char* field) {
        return SFValueGetPrivate(Message("%s %s", name.Text(), field).Text());
    };
    const File file{.start = setting("Start"), .end = setting("End"), .header = setting("Header")};

    const BlockRange listed = file.Listed();
    if (file.header >= m_dev_blocks || (listed.count != 0 && file.end >= m_dev_blocks)) {
        RaiseError(ERR_CONFIG, "%s exceeds device size.", name.Text());
    }
    if (listed.count != 0 && PageOfEntry(listed.count - 1) >= m_pages_per_block) {
        RaiseError(ERR_CONFIG, "%s has more blocks than its header can list.", name.Text());
    }
    return file;
}

// Block 0 is programmed even outside the partitions, and a partition's last block even outside its files.
bool BBMgr_NXP_TV520::IsProgrammed(u32 block) const {
    for (u32 index = 0; index < kFilePartitions; ++index) {
        const QmpPartition& place = m_partitions[index].place;
        if (BlockRange::Between(place.start, place.end).Contains(block) && !IsInFile(index, block)) return false;
    }
    return block == 0 || std::ranges::any_of(m_partitions, [block](const Partition& partition) {
               return partition.used && partition.place.Blocks().Contains(block);
           });
}

bool BBMgr_NXP_TV520::IsInFile(u32 partition_index, u32 block) const {
    const auto files = std::span(m_files).subspan(partition_index * kFilesPerPartition, kFilesPerPartition);
    return std::ranges::any_of(files,
                               [block](const File& file) { return file.start <= block && block <= file.header; });
}

int BBMgr_NXP_TV520::BadBlocksReadNotify() {
    if (BadBlockMgr::BadBlocksReadNotify() != 0) return 1;
    for (File& file : m_files) {
        if (!CheckTable(file)) return 1;
    }
    return 0;
}

void BBMgr_NXP_TV520::PrepareDevice(u32 dut) {
    m_block_map.Set(dut, 0, 0);
    for (const auto& [place, used] : m_partitions) {
        if (!used) continue;
        AssertOnDevice(*this, place);
        m_block_map.MapSkipping(dut, place.Blocks(), place.Blocks());
    }
    NoteUnplacedData(dut);
}

bool BBMgr_NXP_TV520::HasMoved(u32 dut, u32 block) const {
    const u32 place = m_block_map.Get(dut, block);
    return IsInPlay(dut) && place != block && place != kNoBlock;
}

// Notes whether the file has moved. False when the header lacks the entry of a block that has.
bool BBMgr_NXP_TV520::CheckTable(File& file) const {
    file.moved = false;
    for (u32 entry = 0; entry < file.Listed().count; ++entry) {
        const u32 block = file.start + entry;
        if (std::ranges::none_of(kDuts, [&](u32 dut) { return HasMoved(dut, block); })) continue;

        std::array<u8, 2> number{};
        CopyFromImage(ImageOffset(file.header, PageOfEntry(entry)) + OffsetOfEntry(entry) + kEntryNumberOffset, number);
        if (LoadLe16(number) != entry + 1) {
            Post("Header block %u has no table entry for block %u", file.header, block);
            return false;
        }
        file.moved = true;
    }
    return true;
}

ServedPage BBMgr_NXP_TV520::PageDataGet(u32 blk, u32 page, ImagePageInfo& info) {
    const File* file = std::ranges::find(m_files, blk, &File::header);
    if (blk == 0 || file == m_files.end()) return BadBlockMgr::PageDataGet(blk, page, info);

    return m_header_page.ServeOverlaid(ImagePage(blk, page, info), [&](u32 dut, Bytes copy) {
        if (!file->moved) return;
        CorrectEntries(*file, dut, page, copy);
        WriteHeaderEcc(PageWriter(*this, copy));
    });
}

void BBMgr_NXP_TV520::CorrectEntries(const File& file, u32 dut, u32 page_number, Bytes page) const {
    const u32 block_main_bytes = m_mainarea_sz_bytes * m_pages_per_block;
    for (u32 entry = 0; entry < file.Listed().count; ++entry) {
        const u32 block = file.start + entry;
        if (PageOfEntry(entry) != page_number || !HasMoved(dut, block)) continue;
        PageWriter(*this, page).At(OffsetOfEntry(entry)).U32(m_block_map.Get(dut, block) * block_main_bytes);
    }
}

}  // namespace

NANDGANG_SCHEME(BBMgr_NXP_TV520, 104, "NXP TV520", BBMgr_NXP_TV520);

}  // namespace nandgang
