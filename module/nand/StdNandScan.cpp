// The bad-block scan in its three styles: the marks, pages that the scheme judges, or a table that the scheme reads.
#include <bit>

#include "nand/StdNandLoops.h"

namespace nandgang {
namespace {

constexpr u32 kScanStartDelay = 5000;
// With this setting, a style scan whose table the scheme does not deliver fails the job. Any other
// non-zero setting falls back to the plain mark scan, and 0 skips the style altogether.
constexpr u32 kDetectionWithoutFallBack = 1;

}  // namespace

// Tells the host for how long the scan runs.
class StdNand::ScanScope {
public:
    explicit ScanScope(StdNand& algorithm) : m_algorithm(algorithm) { algorithm.Host().ScanStateSet(false); }
    ScanScope(const ScanScope&) = delete;
    ScanScope& operator=(const ScanScope&) = delete;

    // Runs on every way out of BadBlockMemUpdate. The page check sets a new compare mask for each
    // word and leaves the last one standing, so whole-word compare is restored here before the
    // host hears that the scan is over.
    ~ScanScope() {
        m_algorithm.CompareWholeWords();
        m_algorithm.Host().ScanStateSet(true);
    }

private:
    StdNand& m_algorithm;
};

// One entry per word of a page: the scheme fills in the expected data and the mask, and the scan
// fills in the DUTs that differed. The buffers are allocated once and reused for each page, so a
// result is valid only until the next page is read.
struct StdNand::PageCheckBuffers {
    HostArray<u16> pcompdata;
    HostArray<u16> pcompmask;
    HostArray<u16> pcompresult;
};

// 0 when the table is complete.
int StdNand::BadBlockMemUpdate(Bytes BadBlockInfo_p, ScanFor purpose) {
    const ScanScope scan(*this);
    // A mark left over from an earlier scan could otherwise suppress the ID check before the first
    // block.
    m_bSawBadMark = false;
    hw::CountingDelay(kScanStartDelay);
    if (ResetDevice() == Flow::Stop) return 1;

    m_bb_mgr_p->BB_InitialHandleBBMark();
    const bool has_style = m_BBDetection != 0 && m_BBMarkStyle != BBMARK_DEFAULT;
    // Without a style the scan starts out as FallBack, so the plain mark scan serves both as the
    // default and as the second attempt after a style that gave no table.
    const StyleResult style = has_style ? ScanByStyle(BadBlockInfo_p) : StyleResult::FallBack;
    if (style == StyleResult::Failed) return 1;
    if (style == StyleResult::FallBack && ScanMarks(BadBlockInfo_p, purpose) == Flow::Stop) return 1;
    return ResetDevice() == Flow::Stop ? 1 : 0;
}

// The two scans return nothing and may end early. Whether they gathered enough is decided
// afterwards by the scheme, when it is asked to fill the table.
StdNand::StyleResult StdNand::ScanByStyle(Bytes table) {
    SetChipEnable(PIN_LEVEL_LOW);
    if (m_BBMarkStyle == BBMARK_TABLE) {
        ScanByTable();
    } else {
        ScanByPageCheck();
    }

    // Sockets can drop out during the scan, and a table without any active socket would say
    // nothing.
    if (ActiveDuts() == 0) {
        os::dbgprintf("No active sockets left!\n");
        return StyleResult::Failed;
    }
    if (m_bb_mgr_p->BB_GetBadBlockInfo(table)) {
        os::dbgprintf("m_bb_mgr_p->BB_GetBadBlockInfo(BadBlockInfo_p) return TRUE\n");
        return StyleResult::Done;
    }
    if (m_BBDetection == kDetectionWithoutFallBack) {
        PostEvent(Host(), "BB mark style As error met\n");
        MisCompare(BB_SCAN, ActiveDuts(), 0, 0);
        return StyleResult::Failed;
    }
    PostEvent(Host(), "Use BBMARK_DEFAULT BB mark style As error met\n");
    // The style may have left a device in the middle of a page read, so the devices are reset
    // before the mark scan sends its own commands.
    return ResetDevice() == Flow::Stop ? StyleResult::Failed : StyleResult::FallBack;
}

// A device that has stopped answering would read as all good or all bad.
StdNand::Flow StdNand::SafetyIdCheck(u32 blk) {
    if (m_bSafetyIDCheckOff) return Flow::GoOn;
    // The exchange stands first so that the flag is cleared even when the device flag is not set.
    // With the device flag set, a mark seen in block 7 skips the check before block 8; if block 8
    // shows none, the check before block 9 takes place again.
    if (std::exchange(m_bSawBadMark, false) && HasFlagC(flags_c::kRepeatCommandAtPoll)) return Flow::GoOn;

    SendReadId();
    const IdMismatch mismatch = CompareId();
    if (mismatch.duts == 0) return Flow::GoOn;
    PostIdFailure(Message("StdNand::BadBlockMemUpdate(): ID read failed at blk=%u on socket(s): ", blk), mismatch.duts);
    return ReportFailure(ID_CHECK, mismatch.duts, 0, mismatch.expected);
}

// Each entry is overwritten, not merged, so nothing that a failed style left for a visited block
// survives. The ID check precedes the mark read, so that an entry is not taken from a device that
// has just failed it.
StdNand::Flow StdNand::ScanMarks(Bytes table, ScanFor purpose) {
    // By power-down a marked block may be one that the job marked, whose later pages hold the scheme's data.
    const bool zero_fill = m_bFill00InitialBB && purpose == ScanFor::PowerUp;
    SetChipEnable(PIN_LEVEL_LOW);
    const ALG_RESULT_E result = ForEachDeviceBlock([&](u32 blk, const PhysBlocks& die_blk) {
        u8 bad_duts = 0;
        if (SafetyIdCheck(blk) == Flow::Stop || ReadBlockMarks(blk, die_blk, bad_duts) == Flow::Stop) return ALG_FAIL;
        if (zero_fill && bad_duts != 0) ZeroMarkPages(blk, die_blk, bad_duts);
        table[blk] = bad_duts;
        return ALG_PASS;
    });
    return result == ALG_PASS ? Flow::GoOn : Flow::Stop;
}

// One marked page is enough: the results of all mark pages are ORed, so the first DUT marked in
// one page and the third in another both count as bad. The caller must pass bad_duts as 0.
StdNand::Flow StdNand::ReadBlockMarks(u32 blk, const PhysBlocks& die_blk, u8& bad_duts) {
    for (int index = 0; index < GetBBMarkPages(blk); ++index) {
        const u32 page = GetRealBBMarkPage(blk, index);
        if (OpenMarkPage(die_blk, page) == Flow::Stop) return Flow::Stop;
        bad_duts |= CompareMark(blk, page);
    }
    return Flow::GoOn;
}

// Leaves the devices about to deliver the word at the mark column.
StdNand::Flow StdNand::OpenMarkPage(const PhysBlocks& die_blk, u32 page) {
    if (HasFlagB(flags_b::kResetBeforeMarkRead) && SendReset() == Flow::Stop) return Flow::Stop;

    const bool two_cycle = HasFlagA(flags_a::kTwoCycleRead);
    const u8 command = two_cycle ? nand::kRead : nand::kReadSpare;
    // A two-cycle read counts columns from the start of the page, while the spare command counts
    // from the spare area. With a main size of 2048 and a mark offset of 5, the column is 2053 for
    // the first and 5 for the second.
    SendAddressedCommand(command, die_blk, page, MarkColumn() + (two_cycle ? m_PageMainSize : 0), AddressForm::Full);
    if (two_cycle) m_pNandApi->WriteCommand(nand::kReadConfirm);
    if (BusyWait(m_read_timeout, READ, DeviceAddrCompute(die_blk[0], page)) == Flow::Stop) return Flow::Stop;

    hw::CountingDelay(kCommandDelay);
    // A NAND device that has been polled for status keeps delivering status until it gets a read
    // command again. Without this repeat, a status could be taken for the mark.
    m_pNandApi->WriteCommand(command);
    if (HasFlagA(flags_a::kMaskedWrites)) m_pNandApi->WriteCommand(nand::kReadConfirm);
    return Flow::GoOn;
}

// Counted from the start of the spare area. A program that holds the mark position itself starts at 0.
u32 StdNand::MarkColumn() {
    return m_bb_mgr_p->HasSpecialBBmark() || m_bDefaultMarkMoved ? 0 : m_BadBlkmarkOffset;
}

// On a 16-bit bus with one-byte marks, only one half of the word is judged, and the other half may
// hold anything without making the block bad. The host's swap option moves the judged half from
// the high byte to the low one.
u16 StdNand::MarkCompareMask() {
    if (m_DataWidth == 8 || !m_bUse8BitBadBlockMarking) return m_BBMarkCompMask;
    return Host().OptionGet(kByteSwapOption) ? nand::kCompareLowByte : nand::kCompareHighByte;
}

// The DUTs that show a mark.
u8 StdNand::CompareMark(u32 blk, u32 page) {
    // Any difference from the erased value under the mask counts as a mark, not just a zero.
    SetCompare(nand::kErasedWord, MarkCompareMask());
    m_pNandApi->SetDataPins(nand::kErasedWord, true);
    const SPECIAL_BBMARK_PROG program = MarkProgram(m_PageMainSize);
    const u8 marked = static_cast<u8>(program.empty() ? m_pNandApi->ReadGang() : SpecialBBmarkCompare(program));
    // Later compares, such as those of the ID check, would otherwise ignore the bits masked out
    // for the mark.
    CompareWholeWords();

    // This loop does not alter the result. It sets the flag that SafetyIdCheck consumes before the
    // next block, and logs marks with an unusual value; a mark that reads as 0 is not logged.
    for (u32 dut : kDuts) {
        if (!HasDut(marked, dut)) continue;
        m_bSawBadMark = true;
        const u32 word = hw::Read16(m_pReadbackReg[dut]) & ~u32{m_DataCompareMask};
        if (word == 0) continue;
        os::dbgprintf("StdNand::BadBlockMemUpdate(): read 0x%X on blk %u, page %u on DUT%u\n", word, blk, page,
                      dut + 1);
    }
    return marked;
}

// Writes whole pages of zeros to all mark pages of the block, even if only one of them bore the
// mark. A pending host event skips the writing, but the caller still enters the block as bad.
void StdNand::ZeroMarkPages(u32 blk, const PhysBlocks& die_blk, u8 duts) {
    if (Host().SysEvtChk() != 0) return;

    // After the 50h of the mark read, a small-page device would start programming at its spare area.
    if (!HasFlagA(flags_a::kTwoCycleRead)) static_cast<void>(ResetDie());

    const HostArray<u8> zeros = FilledPage(0);
    // One DUT at a time, since the same block may be good in the other sockets.
    for (u32 dut : kDuts) {
        if (!HasDut(duts, dut)) continue;
        for (int index = 0; index < GetBBMarkPages(blk); ++index) {
            PageProgramDut(dut, blk, die_blk, GetRealBBMarkPage(blk, index), zeros);
        }
    }
}

void StdNand::ScanByPageCheck() {
    const auto allocate = [this](const char* text) {
        return HostArray<u16>(Host(), m_PageTotalSize, 0, text, StdNandError(ERR_CONFIG));
    };
    PageCheckBuffers buffers{allocate("NO enough memory for pcompdata\n"), allocate("NO enough memory for pcompmask\n"),
                             allocate("NO enough memory for pcompresult\n")};
    // The outcome of the loop is dropped on purpose of the design: ScanByStyle asks the scheme for
    // the table whether or not all blocks were reached.
    ForEachDeviceBlock([&](u32 blk, const PhysBlocks& die_blk) {
        const bool go_on = SafetyIdCheck(blk) == Flow::GoOn && CheckBlockPages(blk, die_blk, buffers) == Flow::GoOn;
        return go_on ? ALG_PASS : ALG_FAIL;
    });
}

// The scheme's verdict holds the bad DUTs in its low byte, and those that it cannot judge in its high byte.
StdNand::Flow StdNand::CheckBlockPages(u32 blk, const PhysBlocks& die_blk, PageCheckBuffers& buffers) {
    // The scheme is asked for its page count before each round, so the count may change with its
    // verdicts. It is capped at the pages of a block.
    for (int index = 0; index < m_bb_mgr_p->BB_MarkGetNumPages(blk) && std::cmp_less(index, m_PagesPerBlock); ++index) {
        int page = 0;
        m_bb_mgr_p->BB_MarkQueryPage(index, blk, page, buffers.pcompdata, buffers.pcompmask);
        // A page that does not open ends the checks of this block only; the scan goes on with the
        // next one.
        if (!OpenScanPage(
                blk, die_blk, page,
                "BlkAddSet(READ_MAIN_ARRAY, true, usBlkCnt, dieblocks, checkpageindex, m_read_timeout) != 0\n",
                "BlkAddSet(READ_MAIN_ARRAY, false, usBlkCnt, dieblocks, checkpageindex, m_read_timeout) != 0\n")) {
            break;
        }

        for (u32 word = 0; word < m_PageTotalSize; ++word) {
            // Expected data and mask can differ from word to word, so both are set before each
            // read.
            SetCompare(buffers.pcompdata[word], buffers.pcompmask[word]);
            m_pNandApi->SetDataPins(nand::kErasedWord, true);
            buffers.pcompresult[word] = m_pNandApi->ReadGang();
        }
        const int verdict = m_bb_mgr_p->BB_MarkAnalyzePageResult(index, blk, buffers.pcompresult);
        if ((verdict & 0xFF) != 0) m_bSawBadMark = true;
        // A verdict of 0x0201 means bad for bit 0 and undecided for bit 1. If the socket of bit 1
        // is active, the scan of all blocks stops; undecided bits of inactive sockets are ignored.
        if ((verdict >> 8 & ActiveDuts()) != 0) return Flow::Stop;
    }
    return Flow::GoOn;
}

void StdNand::ScanByTable() {
    DutPageWords words = PageWordBuffers();
    // These spans view the buffers in words, which ReadPageWords refills in place. Replacing an
    // array inside the loop would leave the scheme with a stale view.
    const PerDut<std::span<const u16>> pages{words[0], words[1], words[2], words[3]};
    const u32 device_pages = m_PagesPerBlock * m_DevBlocks;
    for (int index = 0; index < m_bb_mgr_p->BB_TableGetNumPages() && std::cmp_less(index, device_pages); ++index) {
        if (!OpenTablePage(index)) return;
        ReadPageWords(words);
        // With 0 the scheme ends the scan before its page count is reached.
        if (m_bb_mgr_p->BB_TableAnalyzeResult(index, pages) == 0) return;
    }
}

StdNand::DutPageWords StdNand::PageWordBuffers() {
    DutPageWords words;
    for (HostArray<u16>& page : words) {
        page = HostArray<u16>(Host(), m_PageTotalSize, 0, "No enough memory allocated\n", StdNandError(ERR_CONFIG));
    }
    return words;
}

// The open page, as each DUT delivers it.
void StdNand::ReadPageWords(DutPageWords& words) {
    for (u32 word = 0; word < m_PageTotalSize; ++word) {
        m_pNandApi->SetDataPins(nand::kErasedWord, true);
        // Only the read itself matters here, and its compare result is dropped. One gang read
        // fetches a word from all sockets, and the readback registers must be emptied before the
        // next read replaces them.
        m_pNandApi->ReadGang();
        for (u32 dut : kDuts) words[dut][word] = hw::Read16(m_pReadbackReg[dut]);
    }
}

// A block that the scheme marks and that is marked already is the device's bad block, unless it bears every mark
// that the job writes and the scheme knows it for one that it wrote in an earlier job: then it counts as good as
// scanned, so that it is erased and marked again.
void StdNand::ClaimOwnMarkedBlocks(Bytes table) {
    const std::optional<u32> page = m_bb_mgr_p->OwnMarkPage();
    if (!page || *page >= m_PagesPerBlock) return;

    DutPageWords words = PageWordBuffers();
    for (u32 dut : kDuts) {
        for (const u32 blk : NewBadBlocks(dut)) {
            // The range test comes first because the scheme's list may name blocks beyond the
            // device, which must not index the table.
            if (blk >= m_DevBlocks || !HasDut(table[blk], dut)) continue;
            // Both steps use the same buffers, so the scheme's own page has to be read last for
            // words to hold it afterwards.
            const bool marked = BearsMarks(dut, blk, words) && ReadDevicePage(blk, *page, words) == Flow::GoOn;
            const std::span<const u16> own_page = marked ? std::span<const u16>(words[dut]) : std::span<const u16>();
            // The scheme is asked about each such block, with an empty page when the marks are
            // incomplete or the read failed. A claim clears the bit of this DUT alone, so the same
            // block stays bad for the others.
            if (m_bb_mgr_p->ClaimMarkedBlock(dut, blk, own_page)) table[blk] &= static_cast<u8>(~DutBit(dut));
        }
    }
}

// Compares up to the shorter of the page and the words given, so an empty span counts as a match.
// On an 8-bit bus the upper byte is dropped: a readback of 0x12FF is compared as 0x00FF.
bool StdNand::HoldsPage(std::span<const u16> words, ConstBytes data) const {
    const u16 bus_mask = m_DataWidth == 8 ? u16{0xFF} : u16{0xFFFF};
    for (u32 index = 0; index < m_PageTotalSize && index < words.size(); ++index) {
        if ((words[index] & bus_mask) != WordAt(data, index)) return false;
    }
    return true;
}

StdNand::Flow StdNand::ReadDevicePage(u32 blk, u32 page, DutPageWords& words) {
    const BlockPlace place = LocateDeviceBlock(blk);
    SwitchToDie(place.die_idx[0], nullptr);
    SetChipEnable(PIN_LEVEL_LOW);
    const Flow flow = OpenPage(blk, place.die_blk, page, ReadUse::Check);
    if (flow == Flow::GoOn) ReadPageWords(words);
    // The chip enable goes high again whether or not the page opened. After a Stop, the buffers
    // still hold what they held before.
    SetChipEnable(PIN_LEVEL_HIGH);
    return flow;
}

bool StdNand::OpenTablePage(int index) {
    int blk = 0;
    int page = 0;
    m_bb_mgr_p->BB_TableQueryPage(index, blk, page);
    // The cast lets one test reject negative numbers too: -1 becomes 4294967295. ScanByTable takes
    // the false as the end of its scan.
    if (static_cast<u32>(blk) >= m_DevBlocks) return false;

    const BlockPlace place = LocateDeviceBlock(blk);
    SwitchToDie(place.die_idx[0], nullptr);
    if (SafetyIdCheck(blk) == Flow::Stop) return false;
    // The ID check has sent its own commands in between, so the die is selected anew before the
    // page is addressed.
    SwitchToDie(place.die_idx[0], nullptr);
    return OpenScanPage(
        blk, place.die_blk, page,
        "BlkAddSet(READ_MAIN_ARRAY, true, usBlkCnt, dieblocks, checkpage, m_read_timeout) != 0\n",
        "BBMARK_TABLE BlkAddSet(READ_MAIN_ARRAY, false, usBlkCnt, dieblocks, checkpageindex, m_read_timeout) != 0\n");
}

// OpenPage, with a debug line that names the step which failed.
bool StdNand::OpenScanPage(u32 blk, const PhysBlocks& die_blk, u32 page, const char* one_cycle_text,
                           const char* two_cycle_text) {
    const bool two_cycle = HasFlagA(flags_a::kTwoCycleRead);
    if (AddressPageToRead(blk, die_blk, page) == Flow::Stop) {
        os::dbgprintf("%s", two_cycle ? two_cycle_text : one_cycle_text);
        return false;
    }
    if (two_cycle && AwaitPageData(blk, page) == Flow::Stop) {
        os::dbgprintf("BusyWait(m_read_timeout, READ, addr) != 0\n");
        return false;
    }
    hw::CountingDelay(kCommandDelay);
    return true;
}

int StdNand::GetBBMarkPages(int /*blk*/) {
    constexpr int kFirstTwoPages = 2;
    // Each flag in the group names one page, so the number of set bits is the number of pages to
    // read.
    const int named = std::popcount(m_pDevParms->FlagsC & flags_c::kMarkPages);
    return named != 0 ? named : kFirstTwoPages;
}

// The order of the tests matters. With 64 pages and all three flags counted, indexes 0, 1 and 2
// give pages 0, 62 and 63; without flags, the index is the page itself.
int StdNand::GetRealBBMarkPage(int blk, int index) {
    const int last_page = static_cast<int>(m_PagesPerBlock) - 1;
    if (HasFlagC(flags_c::kMarkInFirstPage) && index == 0) return 0;
    if (HasFlagC(flags_c::kMarkInLastPage) && index == GetBBMarkPages(blk) - 1) return last_page;
    if (HasFlagC(flags_c::kMarkInSecondLastPage)) return last_page - 1;
    return index;
}

bool StdNand::IsBlockBad(u32 dut, u32 nBlockNum) {
    if (nBlockNum >= m_DevBlocks) ExcErrorMsg(StdNandError(ERR_INTERNAL), "assert failed: nBlockNum<m_DevBlocks");
    return HasDut(m_PrimaryBadBlockInfo_p[nBlockNum], dut);
}

// Empty for an inactive DUT. The scheme may list blocks that the device does not have.
std::span<const u32> StdNand::NewBadBlocks(u32 dut) const {
    // The count is tested before the cast below, which would turn a negative one into a huge
    // length. The result is a view of the scheme's list, not a copy.
    if (!HasDut(ActiveDuts(), dut) || m_pNewBadLists[dut] == nullptr || m_pNewBadCounts[dut] <= 0) return {};
    return {m_pNewBadLists[dut], static_cast<std::size_t>(m_pNewBadCounts[dut])};
}

void StdNand::AddNewBadBlocksToTable(Bytes table) {
    for (u32 dut : kDuts) {
        for (const u32 block : NewBadBlocks(dut)) {
            // ORed in, so marks found by the scan stay and a block listed twice does no harm.
            if (block < table.size()) table[block] |= DutBit(dut);
        }
    }
}

}  // namespace nandgang
