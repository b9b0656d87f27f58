#include "schemes/replacement/reserve_plan.h"

namespace nandgang {

std::optional<ControlBlocks> AllocateReserve(BadBlockList& bad_blocks, const ReserveAreas& areas,
                                             std::span<const ControlPlace> places) {
    ReserveAllocator reserve(bad_blocks, areas.reserve);

    ControlBlocks control;
    control.fill(kNoBlock);
    for (u32 place = 0; place < kControlPlaces; ++place) {
        if (std::ranges::count(places, static_cast<ControlPlace>(place)) == 0) continue;
        control[place] = place < kTop1st ? reserve.TakeLowest() : reserve.TakeHighest();
    }

    for (BB_LIST_ENTRY& bad : bad_blocks) {
        if (areas.locked.Contains(bad.block)) {
            bad.replacement = reserve.TakeHighest();
        } else if (areas.unlocked.Contains(bad.block)) {
            bad.replacement = reserve.TakeLowest();
        } else if (areas.reserve.Contains(bad.block)) {
            bad.replacement = bad.block;
        }
    }
    return reserve.RanOut() ? std::nullopt : std::optional(control);
}

}  // namespace nandgang
