#include "ecc/fsmc_ecc.h"

#include "ecc/hamming_3b512.h"

namespace nandgang {

EccCode<kFsmcSpareBytes> MakeSTMEcc(EccBlock<kFsmcMainBytes> main_area) {
    constexpr std::size_t kSectors = kFsmcMainBytes / kSectorBytes;
    constexpr std::size_t kSliceBytes = kFsmcSpareBytes / kSectors;
    constexpr std::size_t kCodeOffset = 2;

    EccCode<kFsmcSpareBytes> spare;
    spare.fill(kErasedByte);
    for (std::size_t sector = 0; sector < kSectors; ++sector) {
        const EccCode<3> code = GenSTEcc512(main_area.subspan(sector * kSectorBytes).first<kSectorBytes>());
        std::ranges::copy(code, spare.begin() + sector * kSliceBytes + kCodeOffset);
    }
    return spare;
}

}  // namespace nandgang
