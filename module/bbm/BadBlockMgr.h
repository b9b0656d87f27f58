// The base class of every bad-block scheme (first cut: the algorithm's side of the interface).
#pragma once

#include "bbm/scheme_types.h"
#include "platform/ProgAPI.h"

namespace nandgang {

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

    static int GetAllBBSchemes(FlashProgAPI& host);
    static BadBlockMgr* Construct(const BB_SCHEME_PARAMS* params, const char* setting_name);
    static void DeleteObj(BadBlockMgr* scheme);
    static constexpr u32 SocketNumChange(u32 number) { return kDutCount + 1 - number; }

    virtual void Initialize();
    virtual void BlockNumTranslate(u32 logical, PhysBlocks& phys) = 0;
    virtual u32 NumBlocksProgGet() = 0;
    virtual u32 NumBlocksReadGet() = 0;
    virtual u32 NumWordsProgPerPageGet(u32 blk, u32 page);
    virtual u32 NumWordsReadPerPageGet(u32 blk, u32 page);
    virtual void PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, PageData& data, ImagePageInfo& info);
    virtual void PageDataGetRead(u32 blk, u32 page, Bytes& buf, ImagePageInfo& info);
    virtual int ReportBadBlock(u16 dut_mask, u32 blk);
    virtual int ReportBackBadBlock(Bytes bb_info);
    virtual void NewDevicesNotify();
    virtual int BadBlocksReadNotify();
    virtual void NewImageDataNotify();
    virtual u32 GetBadBlockMarkOffset();
    virtual void PostBadBlockInfo();
    virtual MARK_BAD_E GetBlocksToMarkBad(PerDut<int>& counts, PerDut<const u32*>& lists, Bytes mark_page,
                                          int& mark_pages);
    virtual void CleanUpGetBlocksToMarkBad(PerDut<int>& counts, PerDut<const u32*>& lists);
    virtual int FillBadBlocksWithZeros();
    virtual int EraseBadBlockBeforeFillWithZeros();
    virtual bool HasSpecialBBmark();
    virtual SPECIAL_BBMARK_PROG GetSpecialBBmark();
    virtual u32 GetNumBlocksPreProg();
    virtual u32 GetPreProgBlock(u32 index, PhysBlocks& phys);
    virtual bool BBMDisturbBlankCheck();
    virtual int BB_QueryStyle();
    virtual int BB_InitialHandleBBMark();
    virtual int BB_MarkQueryPage(int index, int blk, int& page, std::span<u16> expected, std::span<u16> mask);
    virtual int BB_MarkAnalyzePageResult(int index, int blk, std::span<const u16> result);
    virtual int BB_MarkGetNumPages(int blk);
    virtual int BB_TableQueryPage(int index, int& blk, int& page);
    virtual int BB_TableAnalyzeResult(int index, const PerDut<std::span<const u16>>& bufs);
    virtual int BB_TableGetNumPages();
    virtual bool BB_GetBadBlockInfo(Bytes bb_info);
    virtual int QueryExpOnChipECCState(int blk);
    virtual ~BadBlockMgr();
};

}  // namespace nandgang
