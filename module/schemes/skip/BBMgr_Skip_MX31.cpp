// Skipping, except that the image's last four blocks go to the highest good blocks. All four start with the same
// eight pages: the first one's, whose configuration record is made to name each device's own blocks.
#include "bbm/BBMgr_Skip.h"
#include "bbm/registry.h"
#include "schemes/skip/config_record.h"

namespace nandgang {
namespace {

using namespace config_record;

constexpr u32 kStagedPages = 8;
constexpr u32 kRecordPage = 0;  // the one with the entries
constexpr u32 kCodedPages = 3;
constexpr u32 kSignature = 0x400DB1B1;
constexpr u32 kUnusedEntryType = 255;
constexpr u32 kAlternateMarkPosition = 48;

class BBMgr_Skip_MX31 : public BBMgr_Skip {
public:
    explicit BBMgr_Skip_MX31(const SchemeArgs& args) : BBMgr_Skip(args) {
        UseAlternateMarkPosition(kAlternateMarkPosition);
    }
    ~BBMgr_Skip_MX31() override { dbgprintf("BBMgr_Skip_MX31: dtor\n"); }

    void Initialize() override {
        BadBlockMgr::Initialize();
        RequireGeometry(m_page_sz_bytes == kPageBytes, "pages of 2112 bytes");
        RequireGeometry(GuaranteedGoodBlocks() >= kTopBlocks, "at least 4 good blocks");

        Select({0, m_dev_blocks}, Selection::Program);
        Deselect(BlockRange::Between(SkipAreaEnd(), FirstTopBlock()), Selection::Program);
        CommitSelection();

        CopyFromImage(ImageOffset(FirstTopBlock()), m_staged);
        CheckStagedRecord();
    }

    u32 NumBlocksProgGet() override { return m_dev_blocks; }

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override {
        for (u32 dut : kDuts) phys[dut] = PlaceOf(dut, logical);
    }

    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override {
        if (blk >= FirstTopBlock() && page < kStagedPages) return m_copies.Serve(page);
        return BadBlockMgr::PageDataGet(blk, page, info);
    }

    // The record that a read brings back names the blocks of the device that was read, and is turned back into
    // the image's once it is in, so that a copy made from the read file names its own; its codes are made anew.
    // Its block of the skipped area and its count of bad blocks stay as the device has them: they are the
    // device's alone, and a copy writes its own.
    Bytes PageDataGetRead(u32 blk, u32 page, ImagePageInfo& info) override {
        if (const auto read = m_read_record.Arrived(info)) RestoreReadRecord(read->bytes);
        const Bytes bytes = BadBlockMgr::PageDataGetRead(blk, page, info);
        if (blk == FirstTopBlock() && page == kRecordPage && !bytes.empty())
            m_read_record.Hold({blk, page, bytes, info});
        return bytes;
    }

    void NewImageDataNotify() override {
        if (const auto read = m_read_record.Arrived()) RestoreReadRecord(read->bytes);
    }

private:
    u32 FirstTopBlock() const { return m_dev_blocks - kTopBlocks; }
    u32 SkipAreaEnd() const { return GuaranteedGoodBlocks() - kTopBlocks; }

    u32 PlaceOf(u32 dut, u32 logical) const {
        if (logical >= FirstTopBlock()) return BadBlocks(dut).SkipDown(logical);
        return logical < GuaranteedGoodBlocks() ? BadBlocks(dut).Skip(logical) : kNoBlock;
    }

    // The logical block that PlaceOf puts on the device's block, a top block before one of the skipped area;
    // the block itself where there is none.
    u32 LogicalAt(u32 dut, u32 block) const {
        for (u32 logical = FirstTopBlock(); logical < m_dev_blocks; ++logical) {
            if (PlaceOf(dut, logical) == block) return logical;
        }
        const BadBlockList& bad_blocks = BadBlocks(dut);
        if (block >= m_dev_blocks || bad_blocks.Contains(block)) return block;
        const u32 logical = block - bad_blocks.CountIn({0, block});
        return PlaceOf(dut, logical) == block ? logical : block;
    }

    // The logical block that an entry of the image's record names, if it is in use.
    std::optional<u32> EntryBlock(u32 entry) const {
        const PageReader record(*this, m_staged);
        if (record.U32(EntryTypeOffset(entry)) == kUnusedEntryType) return std::nullopt;
        return record.U32(EntryBlockOffset(entry));
    }

    void CheckStagedRecord() const {
        if (PageReader(*this, m_staged).U32(0) != kSignature) {
            RaiseError(ERR_ADDRESS,
                       "Image block %u (the device's blocks less 4) lacks the configuration record's signature 0x%08X "
                       "in its first 4 bytes",
                       FirstTopBlock(), kSignature);
        }
        for (u32 entry = 0; entry < kEntries; ++entry) {
            const u32 block = EntryBlock(entry).value_or(0);
            if (block < m_dev_blocks) continue;
            RaiseError(ERR_DATA, "Entry %u of the configuration block names block %u, beyond the device", entry, block);
        }
    }

    void PrepareDevice(u32 dut) override {
        m_read_record.Drop();
        PageWriter record(*this, m_copies.All(dut));
        record.Copy(m_staged);
        record.At(kAreaBlockOffset).U32(PlaceOf(dut, SkipAreaEnd()));
        record.At(kBadCountOffset).U32(BadBlocks(dut).Count());
        for (u32 entry = 0; entry < kEntries; ++entry) {
            if (const auto block = EntryBlock(entry)) record.At(EntryBlockOffset(entry)).U32(PlaceOf(dut, *block));
        }

        WriteCodes(record, kCodedPages * kLargePageSectors);
    }

    void RestoreReadRecord(Bytes page) const {
        const u32 dut = DutBeingRead();
        const PageReader entries(*this, page);
        PageWriter record(*this, page);
        for (u32 entry = 0; entry < kEntries; ++entry) {
            if (entries.U32(EntryTypeOffset(entry)) == kUnusedEntryType) continue;
            record.At(EntryBlockOffset(entry)).U32(LogicalAt(dut, entries.U32(EntryBlockOffset(entry))));
        }
        WriteCodes(record, kLargePageSectors);
    }

    // The code of a sector's data is followed by one of its first three spare bytes.
    static void WriteCodes(PageWriter& record, u32 sectors) {
        for (u32 sector = 0; sector < sectors; ++sector) {
            const EccCode<2> spare_code =
                make_ecc_3byte(record.Sector<3>(sector * kSectorWithSpareBytes + kSectorBytes));
            WriteSectorCode(record, sector).Copy(spare_code);
        }
    }

    HostArray<u8> m_staged{Host(), kStagedPages* kPageBytes};
    DutPages m_copies{*this, kStagedPages};
    ArrivingReadPage m_read_record;
};

}  // namespace

NANDGANG_SCHEME(BBMgr_Skip_MX31, 134, "Skip_MX31", BBMgr_Skip_MX31);

}  // namespace nandgang
