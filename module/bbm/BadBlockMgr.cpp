#include "bbm/BadBlockMgr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "frame/LM_Phapi.h"

namespace nandgang {
namespace {

constexpr char kSource[] = "BadBlockMgr";

// The event log shows this many characters of a message.
constexpr std::size_t kLogLineLength = 85;

const char* SpareAreaWord(u32 setting) {
    constexpr std::array kWords{"unused", "enabled", "ecc", "ecc linux", "update ecc field", "ecc imx31"};
    return setting < kWords.size() ? kWords[setting] : "unkonw option";
}

}  // namespace

void* BadBlockMgr::operator new(std::size_t size, ALIGNED_BUF_E /*tag*/) {
    return LM_Phapi::AlignedBufGet(ModuleBufferSize(size));
}

void BadBlockMgr::operator delete(void* block, ALIGNED_BUF_E /*tag*/) {
    LM_Phapi::AlignedBufFree(block);
}

void BadBlockMgr::operator delete(void* block) {
    LM_Phapi::AlignedBufFree(block);
}

BadBlockMgr::BadBlockMgr(const SchemeArgs& args)
    : m_dev_blocks(args.params.dev_blocks),
      m_img_blocks(args.params.img_blocks),
      m_pages_per_block(args.params.pages_per_block),
      m_page_size(args.params.page_size),
      m_spare_size(args.params.spare_size),
      m_total_size(m_page_size + m_spare_size),
      m_dev_word_bits(args.params.word_bits),
      m_dev_word_size(m_dev_word_bits / 8),
      m_mainarea_sz_bytes(m_page_size * m_dev_word_bits / 8),
      m_spare_sz_bytes(m_spare_size * m_dev_word_bits / 8),
      m_page_sz_bytes(m_total_size * m_dev_word_size),
      m_max_bad_blocks(args.params.max_bad_blocks),
      m_bb_mark_offset(args.bb_mark_offset),
      m_api_p(args.params.api_p),
      m_source(args.source),
      m_die_area_start(args.params.die_area_start),
      m_die_area_end(args.params.die_area_end),
      m_die_image_start(args.params.die_image_start),
      m_die_image_end(args.params.die_image_end),
      m_dev_user_size(args.params.dev_user_size) {}

BadBlockMgr::~BadBlockMgr() {
    dbgprintf("BadBlockMgr: dtor\n");
}

void BadBlockMgr::Initialize() {
    ReadRequiredGoodArea();
    PostSpareAreaSetting();
    AllocateLists();
}

void BadBlockMgr::ReadRequiredGoodArea() {
    m_needed_good_blk_start = Setting("Required good block area: Start block");
    m_needed_good_blk_size = Setting("Required good block area: Number of blocks");
    if (!BlockRange{m_needed_good_blk_start, m_needed_good_blk_size}.FitsIn(m_dev_blocks)) {
        RaiseError({ERR_CONFIG, kSource}, "NeededGoodBlock area exceeds device size.");
    }
}

void BadBlockMgr::PostSpareAreaSetting() const {
    const std::optional<u32> setting = FindSetting("Spare area");
    if (!setting) return;
    Post("Spare Area settings = %s", SpareAreaWord(*setting));
    dbgprintf("Please note spare area will normally programmed even set as DISABLED unless BBM has other handling\n");
}

void BadBlockMgr::AllocateLists(u32 entries_beyond_allowance) {
    dbgprintf("BadBlockMgr: _BB_DEBUG defined, parameterchecks are enabled\n");
    // A list longer than the allowance is how a device shows that it has too many bad blocks. None can have
    // more than it has blocks, whatever the allowance.
    const u64 capacity = u64{std::min(m_max_bad_blocks, m_dev_blocks)} + entries_beyond_allowance;
    for (BadBlockList& list : m_bad_list) list = BadBlockList(Host(), capacity);
    m_spare_area_type = 1;
    m_bInitialized = true;
}

void BadBlockMgr::RequireInitialized(ErrorAt at) const {
    if (!m_bInitialized) RaiseError(at, "not intialized");
}

void BadBlockMgr::UseAlternateMarkPosition(u32 position, ErrorAt at) {
    if (Setting("Bad Block Marker Offset") != 1) return;
    if (m_page_size != 2048) RaiseError(at, "Invalid setting for \"BB Marker Offset\"");
    m_bb_mark_offset = position;
}

void BadBlockMgr::NewDevicesNotify() {
    RequireInitialized({ERR_INTERNAL, kSource});
    for (BadBlockList& list : m_bad_list) list.Clear();
    m_failed_duts = 0;
    m_stop_requested = false;
}

int BadBlockMgr::ReportBadBlock(u16 dut_mask, u32 blk) {
    RequireInitialized({ERR_INTERNAL, kSource});
    for (u32 dut : kDuts) {
        if (HasDut(dut_mask, dut)) m_bad_list[dut].Add(blk);
    }
    return 0;
}

int BadBlockMgr::BadBlocksReadNotify() {
    CheckBadBlockLimits();
    if (m_stop_requested) return 1;
    for (u32 dut : kDuts) PrepareDevice(dut);
    return StopRequested();
}

void BadBlockMgr::CheckBadBlockLimits() {
    for (u32 dut : kDuts) {
        BadBlockList& list = m_bad_list[dut];
        if (list.Count() > m_max_bad_blocks) {
            FailDut(dut, "To many bad blocks on Skt%u, need:%u blocks", SocketOfDut(dut), list.Count() + 1);
            list.CutTo(m_max_bad_blocks);
        } else if (list.Contains(0)) {
            FailDut(dut, "Block 0 is bad on Skt%u", SocketOfDut(dut));
        } else if (list.CountIn({m_needed_good_blk_start, m_needed_good_blk_size}) != 0) {
            FailDut(dut, "Bad block in Required good block area on Skt%u", SocketOfDut(dut));
        }
    }
}

void BadBlockMgr::PostBadBlockInfo() {
    constexpr u32 kHeadLength = 60;
    constexpr u32 kEntryLength = 8;
    u32 longest = 0;
    for (const BadBlockList& list : m_bad_list) longest = std::max(longest, list.Count());
    HostArray<char> line(Host(), u64{kEntryLength} * longest + kHeadLength);
    for (u32 dut : kDuts) PostBadBlocksOf(dut, line);
}

void BadBlockMgr::PostBadBlocksOf(u32 dut, std::span<char> line) const {
    const BadBlockList& list = m_bad_list[dut];
    Message head("Skt%u bad blocks= ", SocketOfDut(dut));
    if (IsActive(dut)) {
        head.Append("<%2u>", list.Found());
        if (list.Count() < list.Found()) head.Append(" found(only %2u listed)", list.Count());
    } else {
        head.Append("<disabled> ");
    }

    std::size_t length = std::snprintf(line.data(), line.size(), "%s", head.Text());
    for (const BB_LIST_ENTRY& bad : list) {
        if (length + 6 >= line.size()) RaiseError({ERR_INTERNAL, kSource}, "assert failed: strlen(msg)+6 < buf_len");
        length += std::snprintf(&line[length], line.size() - length, " %u,", bad.block);
    }
    MgrLogMsg(line.data());
}

// Posts a long list in pieces that end after a comma.
void BadBlockMgr::MgrLogMsg(const char* msg) const {
    std::string_view rest = msg;
    while (rest.size() > kLogLineLength) {
        const std::size_t length = std::min(rest.rfind(',', kLogLineLength - 1), kLogLineLength - 1) + 1;
        Post("%.*s", static_cast<int>(length), rest.data());
        rest.remove_prefix(length);
    }
    Post("%.*s", static_cast<int>(rest.size()), rest.data());
}

u32 BadBlockMgr::NumWordsProgPerPageGet(u32 /*blk*/, u32 /*page*/) {
    return m_spare_area_type != 0 ? m_total_size : m_page_size;
}

ServedPage BadBlockMgr::PageDataGet(u32 blk, u32 page, ImagePageInfo& info) {
    return ServedPage::Shared(ImagePage(blk, page, info));
}

Bytes BadBlockMgr::ImagePage(u32 blk, u32 page, const ImagePageInfo& info) {
    const Bytes buffered = BufferedPage(blk, page, info);
    const bool beyond_image = ImageOffset(blk, page) >= ImageOffset(m_img_blocks);
    const bool beyond_counts = blk > NumBlocksProgGet() && blk > NumBlocksReadGet();
    if (beyond_image || beyond_counts || page > m_pages_per_block) RaiseBeyondRange(blk, page, {ERR_ADDRESS, kSource});
    if (buffered.empty()) RaiseOutsideBuffer(blk, page, {ERR_ADDRESS, kSource});
    return buffered;
}

Bytes BadBlockMgr::BufferedPage(u32 blk, u32 page, const ImagePageInfo& info) const {
    // The host's offset has 32 bits. A page before the buffer wraps to a position far beyond it.
    const u32 position = static_cast<u32>(ImageOffset(blk, page)) - info.image_offset;
    const u64 ready = static_cast<u64>(info.image_last_p - info.image_p + 1);
    if (u64{position} + m_page_sz_bytes > ready) return {};
    return {info.image_p + position, m_page_sz_bytes};
}

void BadBlockMgr::CopyFromImage(u64 offset, Bytes to, ErrorAt at) const {
    u8* buffer = to.data();
    const u32 length = static_cast<u32>(to.size());
    const bool addressable = offset <= std::numeric_limits<u32>::max();
    if (!addressable || m_api_p->ImageDataGet(static_cast<u32>(offset), &buffer, length) != length) {
        RaiseError(at, "The host gave fewer than the %u bytes of the image asked for at byte %llu", length,
                   static_cast<unsigned long long>(offset));
    }
}

bool BadBlockMgr::IsRefusedAsMarked(ConstBytes page, BlockRange pages) const {
    if (m_mark_check == nullptr) return false;
    for (u32 number = pages.first; number < pages.End(); ++number) {
        if (m_mark_check->RefusesPage(number, page)) return true;
    }
    return false;
}

bool BadBlockMgr::ImageBlockIsBlank(u32 blk) const {
    HostArray<u8> page(*m_api_p, m_page_sz_bytes, kErasedByte, kNoHostMemory, UnderOwnName(ERR_CONFIG));
    for (u32 number = 0; number < m_pages_per_block; ++number) {
        CopyFromImage(ImageOffset(blk, number), page);
        if (!IsErased(page)) return false;
    }
    return true;
}

ConstBytes BadBlockMgr::ImageStart(u32 least_bytes, ErrorAt at) const {
    ImagePageInfo info;
    m_api_p->ImagePageReset(0);
    m_api_p->ImagePageNext(&info);
    const std::size_t size = info.image_p != nullptr ? info.image_last_p - info.image_p + 1 : 0;
    if (info.image_offset != 0 || size < least_bytes) RaiseError(at, "can't get image buffer");
    return {info.image_p, size};
}

u64 BadBlockMgr::UserDataSize() const {
    const char* text = m_api_p->StringParamGet(kImageSizeParam);
    return text != nullptr ? std::strtoull(text, nullptr, 10) : 0;
}

void BadBlockMgr::UserDataSizeCheck(u64 capacity) const {
    const auto check = [this](unsigned long long provided, unsigned long long most, const char* text) {
        if (provided <= most) return;
        RaiseError({ERR_IMAGE_TOO_LARGE, kSource}, "%s (%llu bytes provided, %llu bytes max)", text, provided, most);
    };
    if (m_dev_user_size == 0) {
        check(UserDataSize(), capacity, "User data image size exceeds maximum available size");
        return;
    }
    const u32 die_area = m_die_area_end - m_die_area_start;
    check(UserDataSize(), m_dev_user_size,
          "Whole user data image size exceeds whole maximum available size on the devic");
    check(m_die_image_end - m_die_image_start, die_area,
          "User data image size for the Die exceeds maximum available size on the Die");
    check(die_area, capacity,
          "User data image size exceeds maximum available size on the Die for the requirement of the BadBlockScheme");
}

ConstBytes BadBlockMgr::BlankPage() {
    if (m_blank_page.empty()) m_blank_page = HostArray<u8>(Host(), m_page_sz_bytes, kErasedByte);
    return m_blank_page;
}

void BadBlockMgr::TranslateSkippingFrom(u32 start, u32 logical, PhysBlocks& phys, OffDeviceIsError off_device,
                                        ErrorAt at) const {
    for (u32 dut : kDuts) {
        phys[dut] = m_bad_list[dut].Skip(logical, start);
        const bool counts = off_device == OffDeviceIsError::OnAnyDut || IsActive(dut);
        if (phys[dut] >= m_dev_blocks && counts) RaiseNoPlace(dut, logical, at);
    }
}

void BadBlockMgr::BlockNumTranslate_Skip(u32 logical, PhysBlocks& phys, u32 start) const {
    TranslateSkippingFrom(start, logical, phys, OffDeviceIsError::OnActiveDut, {ERR_ADDRESS, kSource});
}

void BadBlockMgr::TranslateReplacing(u32 block, PhysBlocks& phys) const {
    for (u32 dut : kDuts) phys[dut] = m_bad_list[dut].Replace(block);
}

void BadBlockMgr::BBMgr_SwapEndian(Bytes src, Bytes dst, u8 width) const {
    const u32 bits = width != 0 ? width : m_dev_word_bits;
    if (dst.empty()) dst = src;
    if (src.empty() || dst.size() < src.size()) RaiseError({ERR_CONFIG, kSource}, "wrong parameters 1\n");
    if (bits != 8 && bits != 16 && bits != 32) RaiseError({ERR_CONFIG, kSource}, "wrong parameters 2\n");
    if (src.size() % (bits / 8) != 0) RaiseError({ERR_CONFIG, kSource}, "wrong parameters A\n");
    std::memmove(dst.data(), src.data(), src.size());
    ReverseGroups(dst.first(src.size()), bits / 8);
}

void BadBlockMgr::BBTable_Flexmemcpy(Bytes dst, std::span<const u16> src, u8 width) const {
    const u32 bits = width != 0 ? width : m_dev_word_bits;
    if ((bits != 8 && bits != 16) || dst.size() < src.size() * (bits / 8)) {
        RaiseError({ERR_CONFIG, kSource}, "BBTable_Flexmemcpy Error\n");
    }
    for (std::size_t word = 0; word < src.size(); ++word) {
        if (bits == 16) {
            StoreBe16(dst, 2 * word, src[word]);
        } else {
            dst[word] = static_cast<u8>(src[word]);
        }
    }
}

}  // namespace nandgang
