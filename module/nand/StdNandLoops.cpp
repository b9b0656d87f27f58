// Where blocks lie, which sockets take part, and what the scheme has for a page.
#include "nand/StdNandLoops.h"

namespace nandgang {

// The scope can only narrow the selection: with DUTs 0, 1 and 3 active and a request for 1 and 2,
// just 1 is kept. Callers may pass a complement such as ~spared, since the extra high bits fall
// away. When nothing changes, no socket is touched.
StdNand::SocketScope::SocketScope(StdNand& algorithm, u32 keep)
    : m_algorithm(algorithm), m_active_before(ActiveDuts()), m_kept(static_cast<u8>(m_active_before & keep)) {
    if (m_kept != m_active_before) algorithm.SetDutsState(m_kept);
}

StdNand::SocketScope::~SocketScope() {
    // Asks which sockets are off now, not what the constructor did, so that sockets turned off
    // inside the scope, as by SwitchToDie, come back too.
    if ((m_algorithm.m_DutsDisabledMask & m_active_before) == 0) return;
    m_algorithm.SetDutsState(m_active_before);
    // On a legacy adapter, a socket that was off when the chip enable last went low is not selected.
    m_algorithm.SetChipEnable(PIN_LEVEL_LOW);
}

// The flag and the switch mask change together here, so the flag tells who has the bus.
void StdNand::BusScope::Hand(bool to_engine) {
    m_algorithm.m_bEngineDrivesBus = to_engine;
    if (to_engine) {
        m_algorithm.m_pNandApi->SM_SetSwitchMask();
    } else {
        m_algorithm.m_pNandApi->SM_ResetSwitchMask();
    }
}

// The info points into the buffer, so m_buffer must be declared before m_info in the class. The
// last pointer is inclusive, hence the - 1.
StdNand::BlockRecord::BlockRecord(FlashProgAPI& host, u32 block_bytes)
    : m_buffer(host, block_bytes, kErasedByte, kNoHostMemory, StdNandError(ERR_CONFIG)),
      m_info{.image_p = m_buffer.data(), .image_last_p = m_buffer.end() - 1, .num_blocks = 1, .host_tag = ~u64{0}} {}

// One record is relabelled for each block, so a reference from an earlier call shows the new block
// as well. With blocks of 0x20000 bytes, block 3 gets the offset 0x60000.
ImagePageInfo& StdNand::BlockRecord::InfoFor(u32 blk) {
    m_info.first_block = blk;
    m_info.image_offset = blk * m_buffer.size();
    return m_info;
}

u8 StdNand::BlockPlace::Duts() const {
    u8 duts = 0;
    for (u32 dut : kDuts) {
        if (die_idx[dut] != kNoDie) duts |= DutBit(dut);
    }
    return duts;
}

// Only the die index is cleared; the block numbers and the `unplaced` mask stay in the copy.
StdNand::BlockPlace StdNand::BlockPlace::OnlyOn(u32 dut_mask) const {
    BlockPlace place = *this;
    for (u32 dut : kDuts) {
        if (!HasDut(dut_mask, dut)) place.die_idx[dut] = kNoDie;
    }
    return place;
}

u8 StdNand::ActiveDuts() {
    return static_cast<u8>(theLM_Phapi.ActiveDUTMaskGet());
}

// Switches to the requested DUTs and returns whether at least one of them is on. Say DUTs 0 and 1
// are active, 2 was turned off here earlier, and 1 and 2 are asked for: 0 goes off, 2 comes back,
// and the disabled mask then holds only 0.
bool StdNand::SetDutsState(u32 dut_mask) {
    if (HasFlagB(flags_b::kWriteFfOnSocketChange)) m_pNandApi->WriteGang(kErasedByte);

    const u8 active = ActiveDuts();
    const u32 to_disable = active & ~dut_mask;
    // Only a socket that this method turned off is turned on again. One that is off for another
    // reason stays off even when asked for.
    const u32 to_enable = dut_mask & ~active & m_DutsDisabledMask;
    for (u32 dut : kDuts) {
        const u32 socket = GetSocketEnumFromWord(SocketOfDut(dut));
        if (HasDut(to_disable, dut)) Host().SocketStateSet(SOCKET_DISABLED, socket);
        if (HasDut(to_enable, dut)) Host().SocketStateSet(SOCKET_ENABLED, socket);
    }
    m_DutsDisabledMask = (m_DutsDisabledMask | to_disable) & ~to_enable;
    return ((active & dut_mask) | to_enable) != 0;
}

// The caller must hold the returned scope in a variable; its destructor brings the other sockets
// back.
StdNand::SocketScope StdNand::DisableAllDutsExcept(u32 dut) {
    return {*this, DutBit(dut)};
}

bool StdNand::CheckDieExist(u32 die, const DieIndices* die_idx) {
    return DieCount() < 2 || die_idx == nullptr || std::ranges::find(*die_idx, die) != die_idx->end();
}

bool StdNand::SwitchToDie(u32 die, const DieIndices* die_idx) {
    if (DieCount() < 2) return true;

    // The enable goes high while m_pinCE still names the pin of the die being left, before the
    // sockets and the pin change.
    SetChipEnable(PIN_LEVEL_HIGH);
    u32 duts = 0;
    for (u32 dut : kDuts) {
        if (die_idx == nullptr || (*die_idx)[dut] == die) duts |= DutBit(dut);
    }
    // On this return no requested socket is on: the chip enable stays high, and the pin and device
    // ID remain those of the previous die, but the sockets have already been switched.
    if (!SetDutsState(duts)) return false;

    m_pinCE = m_pDieInfo[die].DieCEPin;
    SetChipEnable(PIN_LEVEL_LOW);
    m_pDevParms->DevId = static_cast<u16>(m_pDieInfo[die].DieDevId);
    return true;
}

int StdNand::BlockNumTranslate(u32 logical, PhysBlocks* phys, PhysBlocks& die_blk, DieIndices* die_idx) {
    PhysBlocks blocks;
    blocks.fill(logical);
    if (phys != nullptr) {
        // The scheme is asked only about blocks within its program or read count. Beyond both, the
        // numbers that the caller put into `phys` stand, and without `phys` the logical number is
        // used on each DUT.
        if (logical < m_bb_mgr_p->NumBlocksProgGet() || logical < m_bb_mgr_p->NumBlocksReadGet()) {
            m_bb_mgr_p->BlockNumTranslate(logical, blocks);
            *phys = blocks;
        }
        blocks = *phys;
    }

    const std::span dies(m_pDieInfo, DieCount());
    for (u32 dut : kDuts) {
        const u32 block = blocks[dut];
        const auto die = std::ranges::find_if(dies, [block](const NandDieInfo& info) {
            return info.DieFirstBlock <= block && block <= info.DieLastBlock;
        });
        const bool found = die != dies.end();
        // With the subtraction on, block 2050 on a die that starts at 2048 becomes block 2. A
        // block that lies on no die keeps its number and is given die 0, so the caller must rule
        // it out, as Locate does by the device's size.
        die_blk[dut] = found && HasFlagC(flags_c::SUBTRACT_STARTBLK) ? block - die->DieFirstBlock : block;
        if (die_idx != nullptr) (*die_idx)[dut] = found ? static_cast<u32>(die - dies.begin()) : 0;
    }
    return 1;
}

// A chip would wrap a block beyond its end onto another one, so such a socket sits the block out. What the scheme
// says about an inactive DUT means nothing.
StdNand::BlockPlace StdNand::Locate(u32 logical, const PhysBlocks& known_phys) {
    BlockPlace place{.phys = known_phys};
    BlockNumTranslate(logical, &place.phys, place.die_blk, &place.die_idx);

    const u8 active = ActiveDuts();
    for (u32 dut : kDuts) {
        if (HasDut(active, dut) && place.phys[dut] >= m_DevBlocks) place.unplaced |= DutBit(dut);
    }
    // The unplaced DUTs lose their die but stay listed in `unplaced`, so that their data can still
    // be reported.
    return place.OnlyOn(active & ~place.unplaced);
}

StdNand::BlockPlace StdNand::LocateDeviceBlock(u32 block) {
    BlockPlace place;
    place.phys.fill(block);
    BlockNumTranslate(block, nullptr, place.die_blk, &place.die_idx);
    return place;
}

BlockRange StdNand::RangeOf(const ImagePageInfo& info, u32 block_count) {
    const BlockRange ready{info.first_block, info.num_blocks};
    // Ready blocks 10 to 17 with a count of 15 give 10 to 14.
    return BlockRange::Between(ready.first, std::min(ready.End(), block_count));
}

// The bytes of `words` bus words, which a scheme's buffer must hold.
u32 StdNand::RequireWords(std::size_t buffer_bytes, u32 words, u32 blk, u32 page) {
    // Only whole words count: at two bytes a word, 2111 bytes hold 1055 words and are too short
    // for 1056.
    if (buffer_bytes / BytesPerWord() < words) {
        RaiseError(Host(), StdNandError(ERR_DATA), "The scheme's buffer for block %u, page %u is shorter than %u words",
                   blk, page, words);
    }
    return words * BytesPerWord();
}

// The data are views of the scheme's buffers, not copies, so VerifyBlock_SM fetches its page again
// once a recount has asked for another.
StdNand::SchemePage StdNand::FetchPage(ImagePageInfo& info, u32 blk, u32 page) {
    const u32 words = m_bb_mgr_p->NumWordsProgPerPageGet(blk, page);
    const ServedPage served = m_bb_mgr_p->PageDataGet(blk, page, info);
    SchemePage fetched{page, words, served.mode, served.data};
    if (fetched.IsShared()) fetched.data.fill(served.data[0]);

    for (u32 dut : kDuts) {
        ConstBytes& data = fetched.data[dut];
        const bool is_short = data.size() / BytesPerWord() < words;
        // A short buffer is tolerated only for an inactive DUT, which then counts as having no
        // data. For an active one, RequireWords raises the error.
        if (data.empty() || (is_short && !HasDut(ActiveDuts(), dut))) {
            data = {};
        } else {
            data = data.first(RequireWords(data.size(), words, blk, page));
        }
    }
    fetched.duts = CheckDutlife(fetched.mode, fetched.data) & kAllDuts;
    return fetched;
}

// The active DUTs that have data; all bits when that is every one of them.
u8 StdNand::CheckDutlife(BadBlockMgr::DATA_MODE_E mode, const PageData& data) {
    constexpr u8 kEveryDut = 0xFF;
    if (mode == BadBlockMgr::DATA_MODE_SHARED) return data[0].empty() ? 0 : kEveryDut;

    u8 with_data = 0;
    for (u32 dut : kDuts) {
        if (!data[dut].empty()) with_data |= DutBit(dut);
    }
    // This test must come first: with no DUT active and no data, the last line would otherwise
    // report every DUT.
    if (with_data == 0) return 0;
    const u8 active = ActiveDuts();
    // With DUTs 0 and 1 active, data for 0 alone gives just 0, while data for 0, 1 and 2 gives all
    // bits.
    return (active & ~with_data) == 0 ? kEveryDut : active & with_data;
}

// Fails each socket that has no place for the block at the first page that it should have been given, unless that
// page is blank, and says why in the event log.
StdNand::Flow StdNand::FailUnplacedData(DEV_OP_E op, ImagePageInfo& info, u32 blk, u8 unplaced) {
    for (u32 number = 0; number < m_PagesPerBlock && unplaced != 0; ++number) {
        const SchemePage page = FetchPage(info, blk, number);
        if (page.IsFree()) continue;

        u8 losing_data = 0;
        for (u32 dut : kDuts) {
            if (!HasDut(unplaced, dut) || IsErased(page.data[dut])) continue;
            losing_data |= DutBit(dut);
            PostEvent(Host(), "%s", UnplacedDataMessage(dut, blk).Text());
        }
        if (ReportFailure(op, losing_data, DeviceAddrCompute(blk, number), 0) == Flow::Stop) return Flow::Stop;
        // A socket is taken out once its loss is reported, so it fails at one page only, and the
        // loop ends when none is left.
        unplaced &= static_cast<u8>(~losing_data);
    }
    return Flow::GoOn;
}

HostArray<u8> StdNand::FilledPage(u8 value) {
    return {Host(), m_PageTotalBytes, value, kNoHostMemory, StdNandError(ERR_CONFIG)};
}

ALG_RESULT_E StdNand::ResetAfter(ALG_RESULT_E result, ALG_RESULT_E failure) {
    // The reset runs whatever the result was, and when it stops the job, its failure code replaces
    // even an earlier abort.
    return ResetDevice() == Flow::Stop ? failure : result;
}

}  // namespace nandgang
