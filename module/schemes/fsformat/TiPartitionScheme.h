// The layout of a TI boot flow: two code images, each skipping bad blocks into the padding behind it, and then a
// FlashFX file system.
//
//   block 0     image 1 start         image 2 start         file system start
//   | boot      | image 1 | padding   | image 2 | padding   | file system ...   | reserve |
#pragma once

#include "bbm/BlockMap.h"
#include "schemes/fsformat/FlashFxScheme.h"

namespace nandgang {

struct TiLayout {
    BlockRange image1;
    BlockRange image2;
    u32 file_system = 0;

    BlockRange Padding1() const { return BlockRange::Between(image1.End(), image2.first); }
    BlockRange Padding2() const { return BlockRange::Between(image2.End(), file_system); }
};

class TiPartitionScheme : public FlashFxScheme {
public:
    int BadBlocksReadNotify() override;
    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override;

protected:
    static constexpr TiLayout kUsualLayout{.image1 = {1, 85}, .image2 = {88, 25}, .file_system = 128};

    using FlashFxScheme::FlashFxScheme;

    TiLayout ReadLayout(const TiLayout& defaults) const;

    // Takes the layout and deselects its paddings. Error 553 unless the images and the file system fit.
    void ApplyLayout(const TiLayout& layout);

private:
    void CheckPaddings(u32 dut);
    void MapBlocks(u32 dut);

    TiLayout m_layout;
    BlockMap m_block_map{*this};
};

// The form with FlashFX 3.0, whose map describes the file system's blocks only. The reserve is as large as the
// device's allowance of bad blocks, though the header states one in proportion to the file system.
class TiFlashFx3Scheme : public TiPartitionScheme {
public:
    explicit TiFlashFx3Scheme(const SchemeArgs& args);

protected:
    void InitializeWith(const TiLayout& layout);
};

}  // namespace nandgang
