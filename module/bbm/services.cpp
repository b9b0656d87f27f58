// What BadBlockMgr does for schemes by way of the host: messages, errors, failures, settings and selections.
#include "bbm/BadBlockMgr.h"

#include "frame/LM_Phapi.h"

namespace nandgang {

void BadBlockMgr::Post(const char* format, ...) const {
    Message message;
    std::va_list arguments;
    va_start(arguments, format);
    message.AppendList(format, arguments);
    va_end(arguments);
    m_api_p->EvtLogPost(message.Text());
}

ErrorAt BadBlockMgr::UnderOwnName(ErrorAt at) const {
    if (at.source == nullptr) at.source = m_source;
    return at;
}

void BadBlockMgr::RaiseError(ErrorAt at) const {
    nandgang::RaiseError(Host(), UnderOwnName(at));
}

void BadBlockMgr::RaiseError(ErrorAt at, const char* format, ...) const {
    Message message;
    std::va_list arguments;
    va_start(arguments, format);
    message.AppendList(format, arguments);
    va_end(arguments);
    nandgang::RaiseError(Host(), UnderOwnName(at), "%s", message.Text());
}

void BadBlockMgr::RaiseBeyondRange(u32 blk, u32 page, ErrorAt at) const {
    RaiseError(at, "Block %u, page %u lies beyond the blocks and pages that this scheme serves", blk, page);
}

void BadBlockMgr::RaiseBlockBeyondRange(u32 blk, ErrorAt at) const {
    RaiseError(at, "Block %u lies beyond the blocks that this scheme serves", blk);
}

void BadBlockMgr::RaiseOutsideBuffer(u32 blk, u32 page, ErrorAt at) const {
    RaiseError(at, "Image block %u, page %u lies outside the range of the image that the host handed over", blk, page);
}

void BadBlockMgr::RaiseNoPlace(u32 dut, u32 logical, ErrorAt at) const {
    RaiseError(at, "Too many bad blocks on Skt%u: no good block is left on the device for block %u", SocketOfDut(dut),
               logical);
}

void BadBlockMgr::RequireGeometry(bool suitable, const char* needs, ErrorAt at) const {
    if (!suitable) RaiseError(at, "This bad blocking scheme needs %s", needs);
}

void BadBlockMgr::RequireSectorWithSpare(ErrorAt at) const {
    RequireGeometry(PageHoldsSectors(1), "pages of at least 512+16 bytes", at);
}

void BadBlockMgr::RecordMarkRefusalForWriting(u32 bus_bits, const NearestErasedSpare& spare, ErrorAt at) {
    if (m_dev_word_size * 8 != bus_bits) return;
    const bool covers = bus_bits == 8 ? m_mainarea_sz_bytes == kSectorBytes : HasSmallPages();
    if (covers) m_mark_refusal = MarkRefusal{at, spare};
}

int BadBlockMgr::WritingImageNotify() {
    const bool refused =
        m_mark_refusal && m_mark_check != nullptr && m_mark_check->RefusesMarkSpare(m_mark_refusal->spare);
    if (refused && m_dev_word_size == 1) {
        RaiseError(m_mark_refusal->at,
                   "On 8-bit pages of 512 bytes this scheme writes a code over the bad-block mark: set \"Check BB "
                   "Marker In DataFile\" to 0");
    }
    if (refused) {
        RaiseError(m_mark_refusal->at,
                   "On 16-bit pages of %u words this scheme writes a code over the bad-block mark: set \"Check BB "
                   "Marker In DataFile\" to 0",
                   m_page_size);
    }
    for (u32 dut : kDuts) {
        if (IsInPlay(dut)) RejectDeviceToWrite(dut);
    }
    return StopRequested();
}

void BadBlockMgr::RequireImageFitsDevice(ErrorAt at) const {
    if (m_img_blocks > m_dev_blocks) RaiseError(at, "Image blks exceed device blks");
}

void BadBlockMgr::RequireImageCoversDevice(ErrorAt at) const {
    if (m_img_blocks < m_dev_blocks) RaiseError(at, "The image must cover the whole device");
}

void BadBlockMgr::RequireLargePageSpare(ErrorAt at) const {
    if (m_spare_size != 64) RaiseError(at, "Only Large page devices supportted by this BBM now");
}

void BadBlockMgr::FailDut(DutFailure failure) {
    m_failed_duts |= DutBit(failure.dut);
    if (m_api_p->MisCompare(AlgorithmTypes::READ, DutBit(failure.dut), failure.address, failure.expected) == 0) {
        m_stop_requested = true;
    }
}

void BadBlockMgr::FailDut(DutFailure failure, const char* format, ...) {
    Message message;
    std::va_list arguments;
    va_start(arguments, format);
    message.AppendList(format, arguments);
    va_end(arguments);
    m_api_p->EvtLogPost(message.Text());
    FailDut(failure);
}

void BadBlockMgr::FailUnfitDut(DutFailure failure, const char* format, ...) {
    if (!IsInPlay(failure.dut)) return;
    Message message("Skt%u: ", SocketOfDut(failure.dut));
    std::va_list arguments;
    va_start(arguments, format);
    message.AppendList(format, arguments);
    va_end(arguments);
    FailDut(failure, "%s", message.Text());
}

void BadBlockMgr::FailForUnplacedData(u32 dut, u32 logical) {
    if (IsInPlay(dut)) FailDut(dut, "%s", UnplacedDataMessage(dut, logical).Text());
}

Message UnplacedDataMessage(u32 dut, u32 logical) {
    return Message(
        "Skt%u has no good block left for image block %u, which holds data: its bad blocks push it out of "
        "its area",
        SocketOfDut(dut), logical);
}

bool BadBlockMgr::IsInPlay(u32 dut) const {
    return IsActive(dut) && !HasDut(m_failed_duts, dut);
}

bool BadBlockMgr::IsActive(u32 dut) {
    return HasDut(theLM_Phapi.ActiveDUTMaskGet(), dut);
}

u32 BadBlockMgr::DutBeingRead() {
    u16 socket = 0;
    theLM_Phapi.ActiveReadSocketGet(&socket);
    return DutOfSocket(socket);
}

std::optional<u32> BadBlockMgr::FindSetting(const char* name) const {
    u32 value = 0;
    return m_api_p->SFValueGet(name, &value) ? std::optional(value) : std::nullopt;
}

u32 BadBlockMgr::SFValueGetPrivate(const char* name, ErrorAt at) const {
    const std::optional<u32> value = FindSetting(name);
    if (!value) RaiseError(at, "Missing parameter: %s", name);
    return *value;
}

u32 BadBlockMgr::RequiredSetting(const char* name, const char* missing_text, ErrorAt at) const {
    const std::optional<u32> value = FindSetting(name);
    if (!value) RaiseError(at, "%s", missing_text);
    return *value;
}

u32 BadBlockMgr::NumberedSetting(const char* name_format, u32 number, ErrorAt at) const {
    return SFValueGetPrivate(Message(name_format, number).Text(), at);
}

void BadBlockMgr::SetSelection(BlockRange blocks, Selection lists, bool selected) const {
    const u32 end = std::min(blocks.End(), std::max(m_dev_blocks, m_img_blocks));
    for (u32 block = blocks.first; block < end; ++block) {
        if (lists != Selection::Erase) m_api_p->SectorFlagSet(PROGRAM_LIST, block, selected);
        if (lists != Selection::Program) m_api_p->SectorFlagSet(ERASE_LIST, block, selected);
    }
}

}  // namespace nandgang
