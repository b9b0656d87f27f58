// What the schemes for the FlashFX translation layer share. A reserve at the top of the device replaces the bad
// blocks of the FlashFX region, and two adjacent blocks of it, the map pair, hold the copies of the map page.
// The pair is programmed as the two logical blocks behind the image's.
#pragma once

#include "bbm/ReserveScheme.h"
#include "schemes/fsformat/FlashFxBbmPage.h"

namespace nandgang {

class FlashFxScheme : public ReserveScheme {
public:
    u32 NumBlocksProgGet() override { return m_usUBABlkAmount + FlashFxBbmPage::kCopies; }
    u32 NumBlocksReadGet() override { return m_usUBABlkAmount; }
    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override;
    ServedPage PageDataGet(u32 blk, u32 page, ImagePageInfo& info) override;

protected:
    // The image lies `image_shift` blocks further up than its block numbers say.
    FlashFxScheme(const SchemeArgs& args, const FlashFxFormat& format, u32 image_shift = 0)
        : ReserveScheme(args), m_format(format), m_image_shift(image_shift) {}

    // FlashFX reserves 24 blocks in 1024: some targets for whole 1024s only, the others in proportion.
    static constexpr u32 SteppedReserve(u32 blocks) { return blocks / 1024 * 24; }
    static constexpr u32 ProportionalReserve(u32 blocks) { return blocks * 24 / 1024; }

    // The region from `first_block` to the device's top, with a reserve in proportion. Error 553 when the device
    // has no such block.
    FlashFxRegion RegionFrom(u32 first_block) const;

    // All of Initialize for a device that FlashFX has to itself, and its two steps for one that it shares.
    void InitializeWholeDevice(u32 reserve_blocks);
    void InitializeReserve(u32 reserve_blocks);
    void OpenRegion(const FlashFxRegion& region);

    // Error 553 unless the `blocks` in front of the file system leave the map blocks and the reserve alone.
    void RequireRoomForBootBlocks(u32 blocks) const;

    void PrepareDevice(u32 dut) override { BMPBufferGenerate(dut); }

    // Chooses a device's map pair and replacements and enters them in the page. Answers the pair's lower block,
    // or kNoBlock when the reserve has no room for them. By default the pair is the highest two adjacent good
    // blocks, and the replacements follow below it.
    virtual u32 PlaceBlocks(u32 dut, FlashFxBbmPage& map);

    // What a target wants in the spare area of a finished copy.
    virtual void AddSpareData(Bytes /*page*/) const {}

private:
    void BMPBufferGenerate(u32 dut);
    void CheckBadBlockCount(u32 dut, u32 table_limit);
    u32 PlacePair(const BadBlockList& bad_blocks, FlashFxBbmPage& map) const;
    bool PlaceReplacements(BadBlockList& bad_blocks, u32 pair, FlashFxBbmPage& map) const;

    // A shifted image takes the bottom of the reserve.
    u32 FirstFreeReserveBlock() const { return m_usRBAStartNo + m_image_shift; }

    FlashFxFormat m_format;
    u32 m_image_shift;
    FlashFxRegion m_region;
    PhysBlocks m_map_pair{kNoBlock, kNoBlock, kNoBlock, kNoBlock};
    DutPages m_map_pages{*this, FlashFxBbmPage::kCopies};
};

}  // namespace nandgang
