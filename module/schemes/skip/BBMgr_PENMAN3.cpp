// Zones with an image that is numbered like the device, and system blocks at the top that the image itself bounds.
// Only the first 1001 blocks of a zone skip; the others stay where they are. A device on which a selected block
// is pushed out of its zone can be erased and read, and fails at the start of a program or verify, before anything
// is programmed into it; an unselected block that is pushed out, a read leaves unread.
#include <cstdlib>

#include "bbm/registry.h"
#include "schemes/skip/Zone1024.h"

namespace nandgang {
namespace {

constexpr u32 kSkippingBlocks = Zone1024::kImageBlocks + 1;

// The system-block value is hexadecimal text in the image's second page.
constexpr u32 kValueOffsetInPage = 4;
constexpr u32 kValueLength = 4;

class BBMgr_PENMAN3 : public DeviceZoneScheme {
public:
    using DeviceZoneScheme::DeviceZoneScheme;

    int BadBlocksReadNotify() override {
        ReadSystemBlocks();
        SetSetcotFlag();
        return BadBlockMgr::BadBlocksReadNotify();
    }

    void BlockNumTranslate(u32 logical, PhysBlocks& phys) override {
        if (Skips(logical)) {
            SkipWithinArea(logical, AreaOf(logical).Blocks(), phys);
        } else {
            phys.fill(logical);
        }
    }

private:
    static bool Skips(u32 block) { return block % Zone1024::kBlocks < kSkippingBlocks; }

    void ReadSystemBlocks() {
        const u32 offset = m_page_sz_bytes + kValueOffsetInPage;
        std::array<char, kValueLength + 1> text{};
        std::ranges::copy(ImageStart(offset + kValueLength).subspan(offset, kValueLength), text.begin());
        m_system_blocks = static_cast<u32>(std::strtol(text.data(), nullptr, 16));
    }

    // The last zone has its spares below the system blocks instead of at its end.
    bool IsSpare(u32 block) const {
        const Area zone = AreaOf(block);
        const bool spares_at_end = zone.first == 0 || zone.end + Zone1024::kBlocks <= m_dev_blocks;
        if (spares_at_end && zone.Spares().Contains(block)) return true;
        return BlockRange{m_system_blocks, Zone1024::kSpares}.FitsIn(m_dev_blocks) &&
               BlockRange{m_dev_blocks - m_system_blocks - Zone1024::kSpares, Zone1024::kSpares}.Contains(block);
    }

    void SetSetcotFlag() const {
        for (u32 block = 0; block < m_dev_blocks; ++block) {
            if (IsSpare(block)) Deselect({block, 1}, Selection::Program);
        }
        CommitSelection();
    }

    void PrepareDevice(u32 dut) override {
        const u32 bad_system_blocks = BadBlocks(dut).CountIn(BlockRange::From(m_system_blocks));
        for (u32 report = 0; report < bad_system_blocks; ++report) {
            FailDut({dut, 0}, "system block is bad on DUT%u", dut + 1);
        }
        CheckBadBlockCount(dut);
        if (IsInPlay(dut)) CheckFixedBlocks(dut);
    }

    // A selected block that skips must stay within its zone.
    void RejectDeviceToWrite(u32 dut) override {
        for (u32 block = 0; block < m_dev_blocks; ++block) {
            if (!IsSelected(block) || IsSpare(block) || !Skips(block)) continue;
            if (BadBlocks(dut).SkipWithin(block, AreaOf(block).Blocks()) != kNoBlock) continue;
            FailUnfitDut(dut, "too many bad block");
            return;
        }
    }

    // A selected block that does not skip needs its own place to be good, and free of the blocks that do.
    void CheckFixedBlocks(u32 dut) {
        for (u32 block = 0; block < m_dev_blocks; ++block) {
            if (!IsSelected(block)) continue;
            const u32 place = Skips(block) ? BadBlocks(dut).SkipWithin(block, AreaOf(block).Blocks()) : block;
            const bool displaces = place != block && place < m_dev_blocks && !Skips(place) && IsSelected(place);
            if (!displaces && !BadBlocks(dut).Contains(place)) continue;
            FailDut(dut, "Image block %u has no good block of its own on Skt%u", block, SocketOfDut(dut));
            return;
        }
    }

    u32 m_system_blocks = 0;
};

}  // namespace

NANDGANG_SCHEME(BBMgr_PENMAN3, 96, "SKIP CUSTOMER TYPE3", BBMgr_PENMAN3);

}  // namespace nandgang
