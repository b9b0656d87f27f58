// The base class of every bad-block scheme: the interface through which the algorithm drives a scheme, its
// default behaviour, the registry, and the services that schemes build on.
//
// A job calls a scheme in this order:
//   once         GetBadBlockMarkOffset, Initialize, NewImageDataNotify
//   power-up     the scan's queries, GetBlocksToMarkBad, NewDevicesNotify, ReportBadBlock for each bad block,
//                ReportBackBadBlock, PostBadBlockInfo, BadBlocksReadNotify
//   operations   WritingImageNotify for a program or verify, the block counts, BlockNumTranslate for each
//                block, the word count and data of each page
//   power-down   CleanUpGetBlocksToMarkBad
#pragma once

#include <array>
#include <optional>

#include "bbm/BadBlockList.h"
#include "platform/os.h"
#include "platform/page_sizes.h"

namespace nandgang {

using os::dbgprintf;

struct SchemeArgs;
struct SchemeRecord;
struct ServedPage;

// Which of the host's selections of blocks a change applies to.
enum class Selection { Program, Erase, Both };

// What the host's failure report is told about a device that a scheme rejects. A bare DUT index converts to it.
struct DutFailure {
    // NOLINTNEXTLINE(google-explicit-constructor)
    constexpr DutFailure(u32 failed_dut, u16 expected_value = 1, u32 failed_address = 0)
        : dut(failed_dut), expected(expected_value), address(failed_address) {}

    // A report that names the offending block.
    static constexpr DutFailure AtBlock(u32 failed_dut, u32 block) { return {failed_dut, 0, (block << 12) + 0x800}; }

    u32 dut;
    u16 expected;
    u32 address;
};

// The spare area of the largest page whose mark a scheme's own pages may cover, 512 words of 16 bits: the share of
// its two sectors.
inline constexpr u32 kSmallPageSpareBytes = 2 * kSectorSpareBytes;

// The spare area of a scheme's own pages as near to erased as any data can bring them: a bit is 0 where the scheme
// always writes 0 there, and 1 elsewhere. The scheme writes nothing in the bytes of a larger spare area beyond these.
// If the algorithm reads such a spare area as marked, it reads every one of those pages as marked.
using NearestErasedSpare = std::array<u8, kSmallPageSpareBytes>;

// The algorithm's refusal of image data that would write a bad-block mark into a good block. It lends the check to
// its scheme, which can then fail a device whose own page would be refused, instead of having the job end.
class ImageMarkCheck {
public:
    // Whether the algorithm refuses `page`, main area then spare area, as page `number` of a block.
    virtual bool RefusesPage(u32 number, ConstBytes page) = 0;
    // Whether it refuses a page that is read for the mark and has this spare area, whatever its main area. Bytes
    // beyond `spare` count as erased.
    virtual bool RefusesMarkSpare(ConstBytes spare) = 0;

protected:
    ~ImageMarkCheck() = default;
};

class BadBlockMgr {
public:
    struct BB_SCHEME_PARAMS {
        u32 dev_blocks = 0;
        u32 img_blocks = 0;
        u32 pages_per_block = 0;
        u32 max_bad_blocks = 0;
        u32 page_size = 0;   // in bus words
        u32 spare_size = 0;  // in bus words
        FlashProgAPI* api_p = nullptr;
        u8 word_bits = 0;
        u32 die_area_start = 0;
        u32 die_image_start = 0;
        u32 die_area_end = 0;
        u32 die_image_end = 0;
        u32 dev_user_size = 0;
    };

    enum DATA_MODE_E { DATA_MODE_SHARED = 0, DATA_MODE_PER_SOCKET = 1 };
    enum BB_SUPPORT_QUERY_E : u32 { BB_QUERY_NAME, BB_QUERY_UNIQUE_ID, BB_QUERY_FILE_NAME, BB_QUERY_CONSTRUCTOR };
    enum ALIGNED_BUF_E { ALIGNED_BUF = 1 };

    // The registry (registry.cpp). A scheme's query function fills the one field of the record that is asked for.
    using QueryBBScheme = bool (*)(BB_SUPPORT_QUERY_E query, SchemeRecord* answer);

    static void ClearBBSchemes();
    // The new count, or -1 when the registry is full.
    static int AddBBScheme(QueryBBScheme query);
    static std::span<const QueryBBScheme> RegisteredBBSchemes();
    // Lists the registry on the debug channel and answers its size.
    static int GetAllBBSchemes(FlashProgAPI& host);
    // The first scheme registered under `id`.
    static bool GetBBSchemeCallBack(u32 id, QueryBBScheme* query);
    static bool BBSchemeGetName(QueryBBScheme query, const char** name);
    static bool BBSchemeContruct(QueryBBScheme query, const BB_SCHEME_PARAMS* params, BadBlockMgr** scheme);
    // Constructs the scheme whose id the job gives under `setting_name` (null: "Bad block handling type").
    static BadBlockMgr* Construct(const BB_SCHEME_PARAMS* params, const char* setting_name);

    // Schemes live in the module buffer and end through DeleteObj.
    static void* operator new(std::size_t size, ALIGNED_BUF_E /*tag*/);
    static void operator delete(void* block, ALIGNED_BUF_E /*tag*/);
    static void operator delete(void* block);
    static void DeleteObj(BadBlockMgr* scheme) { delete scheme; }

    explicit BadBlockMgr(const SchemeArgs& args);
    BadBlockMgr(const BadBlockMgr&) = delete;
    BadBlockMgr& operator=(const BadBlockMgr&) = delete;
    virtual ~BadBlockMgr();

    // Reads the base settings and sizes the lists; a scheme that has an allowance of its own sets
    // m_max_bad_blocks first.
    virtual void Initialize();
    virtual void NewImageDataNotify() {}

    // Nonzero replaces the algorithm's position of the bad-block mark. Asked before Initialize.
    virtual u32 GetBadBlockMarkOffset() { return m_bb_mark_offset; }

    // The logical blocks to program, blank-check and erase, and those to read.
    virtual u32 NumBlocksProgGet() = 0;
    virtual u32 NumBlocksReadGet() = 0;

    // Asked only for blocks below one of the two counts. What it gives for an inactive DUT is not used.
    virtual void BlockNumTranslate(u32 logical, PhysBlocks& phys) = 0;

    virtual u32 NumWordsProgPerPageGet(u32 blk, u32 page);
    virtual u32 NumWordsReadPerPageGet(u32 blk, u32 page) { return NumWordsProgPerPageGet(blk, page); }

    // The page to program or verify; it must stay valid until the next request. By default the image's.
    virtual ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info);

    // Where a page that is read belongs; empty leaves it unread. By default its place in the image.
    virtual Bytes PageDataGetRead(u32 blk, u32 page, ImagePageInfo& info) { return ImagePage(blk, page, info); }

    // The power-up chain. A nonzero answer of ReportBadBlock or BadBlocksReadNotify ends the job.
    virtual void NewDevicesNotify();
    virtual int ReportBadBlock(u16 dut_mask, u32 blk);
    virtual int ReportBackBadBlock(Bytes /*bb_info*/) { return 0; }
    virtual void PostBadBlockInfo();
    // CheckBadBlockLimits and, unless the host said "stop", PrepareDevice for each DUT; answers StopRequested.
    virtual int BadBlocksReadNotify();

    // Blocks that the scheme wants marked bad: `counts[dut]` blocks at `lists[dut]`, which stay the scheme's.
    // The first `mark_pages` pages of each receive `mark_page`.
    virtual MARK_BAD_E GetBlocksToMarkBad(PerDut<int>& /*counts*/, PerDut<const u32*>& /*lists*/, Bytes /*mark_page*/,
                                          int& /*mark_pages*/) {
        return MARK_BAD_NONE;
    }
    virtual void CleanUpGetBlocksToMarkBad(PerDut<int>& /*counts*/, PerDut<const u32*>& /*lists*/) {}

    // A block to be marked that a device marks already may be one that the scheme marked and filled in an earlier
    // job. Right after GetBlocksToMarkBad, for each such block (none for OwnMarkPage: every such block is the
    // device's), the algorithm offers ClaimMarkedBlock the block's page OwnMarkPage, a bus word an element, where the
    // block holds every mark page that the job writes, and an empty page where it does not: then the block is the
    // device's. A claimed block counts as good as scanned: the erase clears it and the first program marks it again.
    virtual std::optional<u32> OwnMarkPage() { return std::nullopt; }
    virtual bool ClaimMarkedBlock(u32 /*dut*/, u32 /*blk*/, std::span<const u16> /*page*/) { return false; }
    virtual int FillBadBlocksWithZeros() { return 0; }
    virtual int EraseBadBlockBeforeFillWithZeros() { return 0; }

    // A scheme has a special mark once it has put a program into m_special_bbmark.
    virtual bool HasSpecialBBmark() { return !m_special_bbmark.empty(); }
    virtual SPECIAL_BBMARK_PROG GetSpecialBBmark() { return m_special_bbmark; }

    // Blocks to program and verify before the image. GetPreProgBlock answers the logical block.
    virtual u32 GetNumBlocksPreProg() { return 0; }
    virtual u32 GetPreProgBlock(u32 /*index*/, PhysBlocks& /*phys*/) { return kNoBlock; }

    // True has the blank check look at a block only on the sockets for which its page 0 has data.
    virtual bool BBMDisturbBlankCheck() { return false; }

    // Nonzero when the device's own ECC owns the spare areas of the block.
    virtual int QueryExpOnChipECCState(int /*blk*/) { return 0; }
    virtual int GetPIValue(u32* /*value*/, u32 /*index*/) { return 0; }

    // The scheme's own way of finding bad blocks, used when the job sets "bad block detection".
    virtual int BB_QueryStyle() { return BBMARK_DEFAULT; }
    virtual int BB_InitialHandleBBMark() { return 1; }
    virtual bool BB_GetBadBlockInfo(Bytes /*bb_info*/) { return false; }

    // BBMARK_PAGECHECK. The judgement has the DUTs with a bad mark in its low byte, and those that could not
    // be judged in its high byte.
    virtual int BB_MarkGetNumPages(int /*blk*/) { return 0; }
    virtual int BB_MarkQueryPage(int /*index*/, int /*blk*/, int& /*page*/, std::span<u16> /*expected*/,
                                 std::span<u16> /*mask*/) {
        return 0;
    }
    virtual int BB_MarkAnalyzePageResult(int /*index*/, int /*blk*/, std::span<const u16> /*result*/) { return 0xFF00; }

    // BBMARK_TABLE. `bufs` has the page as each DUT returned it, a bus word an element; 0 ends the reading.
    virtual int BB_TableGetNumPages() { return 0; }
    virtual int BB_TableQueryPage(int /*index*/, int& /*blk*/, int& /*page*/) { return 0; }
    virtual int BB_TableAnalyzeResult(int /*index*/, const PerDut<std::span<const u16>>& /*bufs*/) { return 0; }

    // Given by the algorithm before Initialize.
    void UseMarkCheck(ImageMarkCheck* check) { m_mark_check = check; }

    // Called at the start of every program, and of every verify of what the job programs, before either writes
    // anything (an erase earlier in the job has run by then): ends the job that RecordMarkRefusalForWriting has
    // recorded a refusal for, and fails each device in play that RejectDeviceToWrite rejects. Answers StopRequested.
    int WritingImageNotify();

    // The rest is for schemes and their helpers.

    FlashProgAPI& Host() const { return *m_api_p; }
    const BadBlockList& BadBlocks(u32 dut) const { return m_bad_list[dut]; }

    // The good blocks that every accepted device has.
    u32 GuaranteedGoodBlocks() const { return m_dev_blocks - std::min(m_max_bad_blocks, m_dev_blocks); }

    u32 CurrentOperation() const { return *m_api_p->CurrentOpGet(); }
    // True while the host programs, or verifies what it has programmed.
    bool IsWritingImage() const {
        return CurrentOperation() == HOST_OP_PROGRAM || CurrentOperation() == HOST_OP_VERIFY;
    }
    // True while the host reads, or verifies what it has read.
    bool IsReadingImage() const {
        return CurrentOperation() == HOST_OP_READ || CurrentOperation() == HOST_OP_VERIFY_AFTER_READ;
    }

    // Turns a DUT number counted from 1 into its socket number, and back.
    static constexpr u32 SocketNumChange(u32 number) { return kDutCount + 1 - number; }

    [[gnu::format(printf, 2, 3)]] void Post(const char* format, ...) const;

    // Ends the operation. Unless `at` names a source, the report goes under the name of the scheme's file.
    [[noreturn]] void RaiseError(ErrorAt at) const;
    [[noreturn, gnu::format(printf, 3, 4)]] void RaiseError(ErrorAt at, const char* format, ...) const;
    ErrorAt UnderOwnName(ErrorAt at) const;
    // Error 40 for a block or page beyond those that the scheme serves.
    [[noreturn]] void RaiseBeyondRange(u32 blk, u32 page, ErrorAt at = ErrorAt(ERR_ADDRESS)) const;
    // The same for a check of a whole block.
    [[noreturn]] void RaiseBlockBeyondRange(u32 blk, ErrorAt at = ErrorAt(ERR_ADDRESS)) const;
    // Error 40 for a page that the host has not handed over in the range of the image at hand.
    [[noreturn]] void RaiseOutsideBuffer(u32 blk, u32 page, ErrorAt at = ErrorAt(ERR_ADDRESS)) const;
    // Error 40 for a block that the DUT's bad blocks push off the device.
    [[noreturn]] void RaiseNoPlace(u32 dut, u32 logical, ErrorAt at = ErrorAt(ERR_ADDRESS)) const;

    bool HasSmallPages() const { return m_page_size <= kSmallPageWords; }
    // Whether a page has room for so many sectors, each with its spare bytes.
    bool PageHoldsSectors(u32 sectors) const {
        return m_mainarea_sz_bytes >= sectors * kSectorBytes && m_spare_sz_bytes >= sectors * kSectorSpareBytes;
    }

    // Refuses a device that the scheme's format was not made for; `needs` says what it takes.
    void RequireGeometry(bool suitable, const char* needs, ErrorAt at = ErrorAt(ERR_CONFIG)) const;
    // Error 553 unless a page has room for a sector and for the 16 spare bytes that go with one.
    void RequireSectorWithSpare(ErrorAt at = ErrorAt(ERR_CONFIG)) const;
    void RequireImageFitsDevice(ErrorAt at = ErrorAt(ERR_CONFIG)) const;
    void RequireImageCoversDevice(ErrorAt at = ErrorAt(ERR_CONFIG)) const;
    void RequireLargePageSpare(ErrorAt at = ErrorAt(ERR_CONFIG)) const;
    // For a scheme whose own pages may carry a code where the algorithm reads the mark of small pages on a bus of
    // `bus_bits`: 8-bit pages of 512 bytes, or 16-bit pages of up to 512 words. On such a device it records, for
    // the next program or verify, a refusal of the job (error 553 at `at`) that WritingImageNotify raises before
    // the program writes anything, if the algorithm would read the mark as set in `spare`: then it would end the job at
    // the first of those pages, after part of the image. Where it reads the mark and with which mask, and whether
    // the job checks the image for marks at all, is the algorithm's to say when the refusal is due. Erasing and
    // reading have no use for the scheme's pages, and go on.
    void RecordMarkRefusalForWriting(u32 bus_bits, const NearestErasedSpare& spare, ErrorAt at = ErrorAt(ERR_CONFIG));

    // Fails one device, after posting the message if there is one, and remembers a "stop" from the host.
    void FailDut(DutFailure failure);
    [[gnu::format(printf, 3, 4)]] void FailDut(DutFailure failure, const char* format, ...);

    // For a device whose bad blocks the layout cannot hold: unless the device is out of play already, FailDut with
    // "Skt<n>: " before the text, so that the device fails alone and the others go on. At power-up the scheme then
    // builds nothing for it that could overflow; where only the place of image blocks is lost, RejectDeviceToWrite
    // calls it at the first program or verify, after any erase and blank check.
    [[gnu::format(printf, 3, 4)]] void FailUnfitDut(DutFailure failure, const char* format, ...);

    // Fails a device in play on which a block that the job programs with data has no place, because its bad blocks
    // push the block out of its area.
    void FailForUnplacedData(u32 dut, u32 logical);

    // 1 once the host has answered "stop" to a failure since NewDevicesNotify, else 0.
    int StopRequested() const { return m_stop_requested ? 1 : 0; }

    // Whether the DUT is active and has not been failed by the scheme.
    bool IsInPlay(u32 dut) const;

    // Whether the host has the socket on. The one to ask during the scan, when the failures are still the last
    // devices'.
    static bool IsActive(u32 dut);

    // The DUT that a read takes the image from.
    static u32 DutBeingRead();

    // Job settings: one that may be absent, one with a default, and one that must be there.
    std::optional<u32> FindSetting(const char* name) const;
    u32 Setting(const char* name, u32 fallback = 0) const { return FindSetting(name).value_or(fallback); }
    u32 SFValueGetPrivate(const char* name, ErrorAt at = ErrorAt(ERR_CONFIG)) const;

    // A required setting whose absence is reported in words of its own.
    u32 RequiredSetting(const char* name, const char* missing_text, ErrorAt at = ErrorAt(ERR_CONFIG)) const;
    // A required setting whose name holds a number: NumberedSetting("Partition %u Start", 3).
    u32 NumberedSetting(const char* name_format, u32 number, ErrorAt at = ErrorAt(ERR_CONFIG)) const;

    // The host's selections of logical blocks. Blocks that the host does not have are passed over.
    void Select(BlockRange blocks, Selection lists) const { SetSelection(blocks, lists, true); }
    void Deselect(BlockRange blocks, Selection lists) const { SetSelection(blocks, lists, false); }
    // Whether the block is selected for programming.
    bool IsSelected(u32 block) const { return m_api_p->SectorFlagGet(PROGRAM_LIST, block); }
    void CommitSelection() const { m_api_p->SectorFlagsCommit(); }

    // A page in the range of the image that the host has ready; error 40 for one outside it.
    Bytes ImagePage(u32 blk, u32 page, const ImagePageInfo& info);

    // The same without a look at the block counts; empty for a page outside the range.
    Bytes BufferedPage(u32 blk, u32 page, const ImagePageInfo& info) const;

    // Fills `to` from anywhere in the image, at any time; error 40 when the host has fewer bytes.
    void CopyFromImage(u64 offset, Bytes to, ErrorAt at = ErrorAt(ERR_ADDRESS)) const;
    u64 ImageOffset(u32 blk, u32 page = 0) const { return (u64{blk} * m_pages_per_block + page) * m_page_sz_bytes; }
    // Whether the image holds nothing but 0xFF in a block, which may lie outside the host's ranges.
    bool ImageBlockIsBlank(u32 blk) const;
    // Whether the job programs data into a logical block: it is selected, and its image is not blank.
    bool ProgramsData(u32 blk) const { return IsSelected(blk) && !ImageBlockIsBlank(blk); }

    // The host's first range of the image, valid until the next is asked for; error 553 when it is shorter
    // than `least_bytes`.
    ConstBytes ImageStart(u32 least_bytes, ErrorAt at = ErrorAt(ERR_CONFIG)) const;

    // The size of the user's image in bytes. The check ends with error 41 when it exceeds `capacity`.
    u64 UserDataSize() const;
    void UserDataSizeCheck(u64 capacity) const;

    // A page of 0xFF, main and spare area.
    ConstBytes BlankPage();

    // Which DUTs end the operation with an error when skipping pushes a block off the device.
    enum class OffDeviceIsError { OnAnyDut, OnActiveDut };

    // Skips the bad blocks from `start` on, on each DUT; error `at` when that leaves the device on a DUT that
    // `off_device` names.
    void TranslateSkippingFrom(u32 start, u32 logical, PhysBlocks& phys, OffDeviceIsError off_device, ErrorAt at) const;

    // Whether the algorithm would refuse to program `page` as any of these pages of a block, because its spare
    // area reads as a bad-block mark.
    bool IsRefusedAsMarked(ConstBytes page, BlockRange pages) const;

    // Skips the bad blocks from `start` on; error 40 when that leaves the device on an active DUT.
    void BlockNumTranslate_Skip(u32 logical, PhysBlocks& phys, u32 start) const;
    // `block` on each DUT, or its replacement where it is bad.
    void TranslateReplacing(u32 block, PhysBlocks& phys) const;

    // Copies `src` to `dst` (empty: in place) with the bytes of each `width`-bit word reversed; a width of 0 is
    // that of the bus.
    void BBMgr_SwapEndian(Bytes src, Bytes dst = {}, u8 width = 0) const;

    // Turns the bus words of a table page, as BB_TableAnalyzeResult gets them, into the page's bytes.
    void BBTable_Flexmemcpy(Bytes dst, std::span<const u16> src, u8 width = 0) const;

    // The device. Sizes are in bus words unless their name says bytes.
    const u32 m_dev_blocks;
    const u32 m_img_blocks;
    const u32 m_pages_per_block;
    const u32 m_page_size;  // the main area
    const u32 m_spare_size;
    const u32 m_total_size;
    const u32 m_dev_word_bits;
    const u32 m_dev_word_size;  // bytes per bus word
    const u32 m_mainarea_sz_bytes;
    const u32 m_spare_sz_bytes;
    const u32 m_page_sz_bytes;  // main and spare area

protected:
    // Checks one device against the scheme's own limits and builds its tables. It is called for every DUT,
    // empty or failed ones too, and finds the list cut to m_max_bad_blocks.
    virtual void PrepareDevice(u32 /*dut*/) {}
    // Fails a device that may be erased and read but not given the scheme's layout. Called for every DUT in play at
    // the start of each program and verify.
    virtual void RejectDeviceToWrite(u32 /*dut*/) {}

    // Fails each DUT with too many bad blocks, a bad block 0, or a bad block in the required-good area.
    void CheckBadBlockLimits();

    // The steps of Initialize, for a scheme that does some of it in its own way.
    void ReadRequiredGoodArea();
    void AllocateLists(u32 entries_beyond_allowance = 1);
    void RequireInitialized(ErrorAt at = ErrorAt(ERR_INTERNAL)) const;

    // With the setting "Bad Block Marker Offset" at 1, the mark of a 2048-word page is at `position`.
    void UseAlternateMarkPosition(u32 position, ErrorAt at = ErrorAt(ERR_CONFIG));

    u32 m_max_bad_blocks;
    u32 m_spare_area_type = 0;  // nonzero: the spare area is part of every page programmed
    u32 m_needed_good_blk_start = 0;
    u32 m_needed_good_blk_size = 0;
    u32 m_bb_mark_offset;
    PerDut<BadBlockList> m_bad_list;
    HostArray<u16> m_special_bbmark;

private:
    void PostSpareAreaSetting() const;
    void PostBadBlocksOf(u32 dut, std::span<char> line) const;
    void MgrLogMsg(const char* msg) const;
    void SetSelection(BlockRange blocks, Selection lists, bool selected) const;

    FlashProgAPI* const m_api_p;
    const char* const m_source;
    const u32 m_die_area_start;
    const u32 m_die_area_end;
    const u32 m_die_image_start;
    const u32 m_die_image_end;
    const u32 m_dev_user_size;  // in bytes; 0 when the device file gives none
    HostArray<u8> m_blank_page;
    ImageMarkCheck* m_mark_check = nullptr;
    struct MarkRefusal {
        ErrorAt at;
        NearestErasedSpare spare;
    };
    std::optional<MarkRefusal> m_mark_refusal;  // for the pages that may cover the mark
    u8 m_failed_duts = 0;
    bool m_stop_requested = false;
    bool m_bInitialized = false;
};

// What every scheme's constructor takes and passes on.
struct SchemeArgs {
    const BadBlockMgr::BB_SCHEME_PARAMS& params;
    const char* source;  // the name under which the scheme reports errors
    u32 bb_mark_offset;  // 0 keeps the algorithm's own position
};

// What the event log says of a socket whose bad blocks leave a block with data without a place.
Message UnplacedDataMessage(u32 dut, u32 logical);

// A scheme's answer to PageDataGet. A DUT whose span is empty gets nothing; in shared mode only data[0] counts.
struct ServedPage {
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_SHARED;
    PageData data{};

    static ServedPage Nothing() { return {}; }
    static ServedPage Shared(ConstBytes page) { return {BadBlockMgr::DATA_MODE_SHARED, {page, page, page, page}}; }
    static ServedPage PerSocket(const PageData& pages) { return {BadBlockMgr::DATA_MODE_PER_SOCKET, pages}; }

    // The same bytes for all, but not as a shared page, which the algorithm may skip when it is blank.
    static ServedPage PerSocket(ConstBytes page) { return PerSocket(PageData{page, page, page, page}); }
};

}  // namespace nandgang
