// Mark programs: run on the devices by the scan, and on the image so that a job cannot mark a good block bad.
#include "nand/StdNandLoops.h"

namespace nandgang {
namespace {

constexpr u32 kLargePageWords = 1024;

constexpr u16 CodeAt(SPECIAL_BBMARK_PROG program, std::size_t index) {
    return index < program.size() ? program[index] : u16{SBBM_END};
}

constexpr bool IsTest(u16 code) {
    return code >= SBBM_AND_WORD && code <= SBBM_OR_HIGH;
}

constexpr bool IsAndTest(u16 code) {
    return IsTest(code) && code % 2 != 0;
}

constexpr u16 CompareMaskOf(u16 test) {
    if (test == SBBM_AND_LOW || test == SBBM_OR_LOW) return nand::kCompareLowByte;
    if (test == SBBM_AND_HIGH || test == SBBM_OR_HIGH) return nand::kCompareHighByte;
    return nand::kCompareWord;
}

// What lies beyond the programmed part of a page stays erased.
constexpr u8 SpareByte(ConstBytes spare, std::size_t at) {
    return at < spare.size() ? spare[at] : kErasedByte;
}

constexpr u16 SpareWord(ConstBytes spare, std::size_t at) {
    return static_cast<u16>(SpareByte(spare, at) << 8 | SpareByte(spare, at + 1));
}

constexpr bool ReadsErased(u16 test, ConstBytes spare, std::size_t at, u32 word_bytes) {
    switch (CompareMaskOf(test)) {
        case nand::kCompareLowByte: return SpareByte(spare, at + word_bytes - 1) == kErasedByte;
        case nand::kCompareHighByte: return SpareByte(spare, at) == kErasedByte;
        default: return SpareWord(spare, at) == nand::kErasedWord;
    }
}

struct MarkVerdict {
    bool marked;
    u32 codes_run;
};

// The first AND test that reads erased clears the page, and the first OR test that does not condemns it.
MarkVerdict RunOnImage(SPECIAL_BBMARK_PROG program, ConstBytes spare, u32 word_bytes) {
    bool saw_or_test = false;
    u32 index = 0;
    for (; CodeAt(program, index) != SBBM_END; ++index) {
        const u16 code = program[index];
        if (!IsTest(code)) continue;
        const bool erased = ReadsErased(code, spare, std::size_t{index} * word_bytes, word_bytes);
        if (IsAndTest(code) == erased) return {!erased, index + 1};
        saw_or_test = saw_or_test || !IsAndTest(code);
    }
    return {!saw_or_test, index};
}

}  // namespace

bool StdNand::UsesDefaultMark(u32 page_words) const {
    return m_DataWidth == 16 && page_words < kLargePageWords;
}

// Empty where the mark is a single word at the mark position.
SPECIAL_BBMARK_PROG StdNand::MarkProgram(u32 page_words) {
    if (m_bb_mgr_p->HasSpecialBBmark()) return m_bb_mgr_p->GetSpecialBBmark();
    if (UsesDefaultMark(page_words)) return default_BBmark_16bitsmallpage;
    return {};
}

void StdNand::MoveDefaultMark(u32 position) {
    auto& program = default_BBmark_16bitsmallpage;
    if (position >= program.size()) return;
    program.fill(SBBM_SKIP);
    program.back() = SBBM_END;
    program[position] = SBBM_OR_WORD;
    m_bDefaultMarkMoved = true;
}

// Each test becomes the one of its kind that compares under this mask, if there is one.
void StdNand::MaskDefaultMark(u16 mask) {
    for (u16& code : default_BBmark_16bitsmallpage) {
        if (!IsTest(code)) continue;
        for (u16 test = SBBM_AND_WORD; test <= SBBM_OR_HIGH; ++test) {
            if (IsAndTest(test) == IsAndTest(code) && CompareMaskOf(test) == mask) code = test;
        }
    }
}

// Runs a program from the devices' current column, and answers with the DUTs on which the block is bad.
u16 StdNand::SpecialBBmarkCompare(SPECIAL_BBMARK_PROG program) {
    const u16 saved_mask = hw::Read16(m_pCompareMask);
    const bool flag_mode = LoadBadBlockFlag();
    const auto run = [&](u16 code) -> u16 {
        if (IsTest(code)) hw::Write16(m_pCompareMask, CompareMaskOf(code));
        const u16 differing = m_pNandApi->ReadGang();
        return (flag_mode ? ~differing : differing) & kAllDuts;
    };

    std::size_t index = 0;
    u16 code = CodeAt(program, index);
    for (; code != SBBM_END && !IsTest(code); code = CodeAt(program, ++index)) run(code);
    u16 bad = IsTest(code) ? run(code) : 0;

    while (code != SBBM_END && (bad != 0 || !IsAndTest(code))) {
        code = CodeAt(program, ++index);
        const u16 outcome = run(code);
        if (IsTest(code)) bad = IsAndTest(code) ? bad & outcome : bad | outcome;
        // A socket that is off never differs, so it would seem to hold the flag.
        if (flag_mode) bad &= EnabledSockets();
    }
    SetCompare(nand::kErasedWord, saved_mask);
    return bad;
}

// In flag mode a block is bad where it holds one particular value, rather than anything but the erased one.
bool StdNand::LoadBadBlockFlag() {
    if (SettingOr("Bad Block Flag Type", 0) == 0) return false;
    u32 flag = 0;
    if (!ReadSetting("Special BB flag", flag))
        RaiseError(Host(), StdNandError(ERR_DATA), "Cannot find Special BB mark");
    hw::Write16(m_pCompareValue, static_cast<u16>(flag));
    return true;
}

u8 StdNand::EnabledSockets() {
    u8 enabled = 0;
    for (u32 dut : kDuts) {
        if (Host().SocketStateGet(SocketOfDut(dut)) == SOCKET_ENABLED) enabled |= DutBit(dut);
    }
    return enabled;
}

bool StdNand::IsMarkPage(u32 blk, u32 page) {
    for (int index = 0; index < GetBBMarkPages(blk); ++index) {
        if (std::cmp_equal(GetRealBBMarkPage(blk, index), page)) return true;
    }
    return false;
}

// Returns only if no buffer of the page carries a mark.
void StdNand::CheckImageBadBlkmark(u32 blk, const SchemePage& page, SPECIAL_BBMARK_PROG program) {
    if (page.words <= m_PageMainSize) return;

    for (u32 dut = 0; dut < (page.IsShared() ? 1 : kDutCount); ++dut) {
        if (page.data[dut].empty()) continue;
        const ConstBytes spare = page.data[dut].subspan(std::size_t{m_PageMainSize} * BytesPerWord());
        if (program.empty()) {
            CheckPlainMark(blk, page.number, spare);
            continue;
        }

        const MarkVerdict verdict = RunOnImage(program, spare, BytesPerWord());
        if (!verdict.marked) continue;
        const Message text =
            page.IsShared()
                ? Message("Datafile has invalid bad block mark: blk=%u, page=%u BBmark != NULL i =  %u\n", blk,
                          page.number, verdict.codes_run)
                : Message("Datafile has invalid bad block mark: blk=%u, page=%u skt=%u BBmark != NULL i =  %u\n", blk,
                          page.number, dut, verdict.codes_run);
        Host().EvtLogPost(text.Text());
        RaiseError(Host(), StdNandError(ERR_CONFIG), "%s", text.Text());
    }
}

// Looks at the same bits as the scan.
void StdNand::CheckPlainMark(u32 blk, u32 page, ConstBytes spare) {
    if (!CarriesPlainMark(spare)) return;

    PostEvent(Host(), "Datafile has invalid bad block mark: blk=%u, page=%u\n", blk, page);
    const Message text(
        "m_DataWidth = %d, m_bUse8BitBadBlockMarking = %d, adjustedBBMarkOffset = %u, m_BadBlkmarkOffset = %d\n",
        m_DataWidth, m_bUse8BitBadBlockMarking ? 1 : 0, AdjustedMarkOffset(), m_BadBlkmarkOffset);
    Host().EvtLogPost(text.Text());
    RaiseError(Host(), StdNandError(ERR_CONFIG), "%s", text.Text());
}

u32 StdNand::AdjustedMarkOffset() {
    if (m_DataWidth == 8 || !m_bUse8BitBadBlockMarking) return 0;
    return m_BadBlkmarkOffset * BytesPerWord() + (Host().OptionGet(kByteSwapOption) ? 1 : 0);
}

bool StdNand::CarriesPlainMark(ConstBytes spare) {
    const u32 mark_byte = m_BadBlkmarkOffset * BytesPerWord();
    if (m_DataWidth == 8) return SpareByte(spare, mark_byte) != kErasedByte;
    if (m_bUse8BitBadBlockMarking) return SpareByte(spare, AdjustedMarkOffset()) != kErasedByte;
    return (SpareWord(spare, mark_byte) | m_BBMarkCompMask) != nand::kErasedWord;
}

// As the page loops check a whole page of image data.
bool StdNand::RefusesPage(u32 number, ConstBytes page) {
    if (!IsMarkPage(0, number)) return false;
    return RefusesMarkSpare(page.subspan(std::min<std::size_t>(page.size(), m_PageMainSize * BytesPerWord())));
}

bool StdNand::RefusesMarkSpare(ConstBytes spare) {
    if (!m_bCheckBBMarkInDataFile) return false;
    const SPECIAL_BBMARK_PROG program = MarkProgram(m_PageTotalSize);
    return program.empty() ? CarriesPlainMark(spare) : RunOnImage(program, spare, BytesPerWord()).marked;
}

}  // namespace nandgang
