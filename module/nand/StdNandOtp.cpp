// The one-time-programmable sectors, which a device reaches through an entry sequence of its own and leaves at the
// next reset. To the host each is a sector like any block, with its data in the image.
#include "nand/StdNandLoops.h"

namespace nandgang {
namespace {

// In the host's units.
constexpr u32 kFirstReadDelay = 50000;
constexpr u32 kDataDelay = 5;

}  // namespace

struct StdNand::OtpPass {
    DEV_OP_E op;
    ALG_RESULT_E failure;
    const ImagePageInfo* info = nullptr;  // null: every sector, whatever range the host has ready
    const char* debug_format = nullptr;
};

// step(entry, image bytes) with the command and address cycles of each wanted sector sent.
template <typename Step>
ALG_RESULT_E StdNand::ForEachOtpSector(const OtpPass& pass, Step step) {
    for (u32 index = 0; index < m_pOtpInfo->EntryCount; ++index) {
        const NAND_OTP_Entry& entry = m_pOtpInfo->OtpEntries[index];
        if (!IsOtpSectorWanted(pass, entry.OtpSectorIndex)) continue;
        if (pass.debug_format != nullptr) os::dbgprintf(pass.debug_format, index);

        const Bytes image = pass.info != nullptr ? OtpImageBytes(*pass.info, entry.OtpSectorIndex) : Bytes{};
        const BlockPlace place = LocateDeviceBlock(entry.OtpBlock);
        const ALG_RESULT_E result = ForEachDieOf(place, [&] {
            if (OpenOtpSector(pass, index, place.die_blk) == Flow::Stop) return ALG_FAIL;
            return step(entry, image);
        });
        if (result != ALG_PASS) return pass.failure;
    }
    return ALG_PASS;
}

bool StdNand::IsOtpSectorWanted(const OtpPass& pass, u32 sector) {
    if (pass.info == nullptr) return Host().SectorFlagGet(PROGRAM_LIST, sector) || m_bForceOtpBlankCheck;
    const bool in_range = sector >= pass.info->first_block && sector - pass.info->first_block < pass.info->num_blocks;
    return in_range && Host().SectorFlagGet(PROGRAM_LIST, sector);
}

Bytes StdNand::OtpImageBytes(const ImagePageInfo& info, u32 sector) {
    const Bytes image(info.image_p, info.image_last_p + 1);
    const SectorExtent extent = SectorExtentGet(sector);
    if (extent.size == 0) return {};

    const u64 offset = (extent.address - SectorExtentGet(info.first_block).address) * BytesPerWord();
    const u64 size = u64{extent.size} * BytesPerWord();
    if (offset > image.size() || size > image.size() - offset) {
        RaiseError(Host(), StdNandError(ERR_ADDRESS), "OTP sector %u lies outside the image buffer", sector);
    }
    return image.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
}

StdNand::Flow StdNand::OpenOtpSector(const OtpPass& pass, u32 index, const PhysBlocks& die_blk) {
    if (ResetDie() == Flow::Stop) return Flow::Stop;
    if (pass.op == READ && index == 0) Host().DelayLong(kFirstReadDelay);

    SetChipEnable(PIN_LEVEL_LOW);
    const std::size_t entry_length = std::min<std::size_t>(m_pOtpInfo->EntryCmdLen, m_pOtpInfo->EntryCmd.size());
    for (const u8 command : std::span(m_pOtpInfo->EntryCmd).first(entry_length)) m_pNandApi->WriteCommand(command);

    const NAND_OTP_Entry& entry = m_pOtpInfo->OtpEntries[index];
    SendAddressedCommand(pass.op == PROGRAM ? nand::kProgram : nand::kRead, die_blk, entry.OtpPage, entry.OtpColumn,
                         AddressForm::Full);
    if (pass.op != PROGRAM) FinishOtpCommand(NAND_OTP_Info::kExitAfterRead, m_pOtpInfo->ReadExitCmd);
    return Flow::GoOn;
}

void StdNand::FinishOtpCommand(u8 exit_flag, u8 exit_command) {
    if ((m_pOtpInfo->ExitFlags & exit_flag) != 0) m_pNandApi->WriteCommand(exit_command);
    SetChipEnable(PIN_LEVEL_LOW);
    Host().DelayShort(kDataDelay);
}

ALG_RESULT_E StdNand::BlankCheckOTP() {
    const OtpPass pass{BLANK_CHECK, ALG_BLANKCHECK_FAIL};
    const ALG_RESULT_E result = ForEachOtpSector(pass, [this](const NAND_OTP_Entry& entry, Bytes) {
        return CheckWordsErased(DeviceAddrCompute(entry.OtpBlock, entry.OtpPage),
                                SectorExtentGet(entry.OtpSectorIndex).size);
    });
    if (result == ALG_PASS) os::dbgprintf("StdNand::BlankCheck()  BlankCheck OTP pages finished\n");
    return result;
}

// The status is not checked: only a verify finds a failure.
ALG_RESULT_E StdNand::ProgramOTP(ImagePageInfo& info) {
    const OtpPass pass{PROGRAM, ALG_PROGRAM_FAIL, &info, "StdNand::ProgramOTP() sector #%d\n"};
    return ForEachOtpSector(pass, [this](const NAND_OTP_Entry&, Bytes image) {
        SetChipEnable(PIN_LEVEL_LOW);
        WriteWords(image);
        FinishOtpCommand(NAND_OTP_Info::kExitAfterProgram, m_pOtpInfo->ProgExitCmd);
        // The reset that follows would cut the programming short, and there is no second try.
        static_cast<void>(BusyWait(m_pDevParms->ProgTimeout, PROGRAM, 0, Timeouts::Ignore));
        return ALG_PASS;
    });
}

ALG_RESULT_E StdNand::VerifyOTP(ImagePageInfo& info) {
    const OtpPass pass{VERIFY, ALG_VERIFY_FAIL, &info, "StdNand_MT29FOTP::VerifyOTP() sector #%d\n"};
    return ForEachOtpSector(pass, [this](const NAND_OTP_Entry& entry, Bytes image) {
        const u32 address = DeviceAddrCompute(entry.OtpBlock, entry.OtpPage);
        CompareWholeWords();
        for (u32 word = 0; word < image.size() / BytesPerWord(); ++word) {
            const u16 expected = WordAt(image, word);
            hw::Write16(m_pCompareValue, expected);
            if (ReportFailure(VERIFY, m_pNandApi->ReadGang(), address, expected) == Flow::Stop) return ALG_VERIFY_FAIL;
        }
        return ALG_PASS;
    });
}

ALG_RESULT_E StdNand::ReadOTP(ImagePageInfo& info) {
    const OtpPass pass{READ, ALG_READ_FAIL, &info, "StdNand::ReadOTP() sector #%d\n"};
    return ForEachOtpSector(pass, [this](const NAND_OTP_Entry&, Bytes image) {
        ReadWords(image);
        return ALG_PASS;
    });
}

}  // namespace nandgang
