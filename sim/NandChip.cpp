/*
 * Models the cells of a chip: what its pages hold, and what programs and erases do to them.
 * Program checks the rules, then lets a fault strike, and only then clears bits; Erase drops a
 * block's pages unless a fault strikes. Storage is sparse: a block without pages, or a page
 * without a buffer, reads as the one shared erased page. Assign keeps that form by dropping the
 * buffer of a page that becomes all 0xFF.
 */
#include "sim/NandChip.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <stdexcept>

#include "frame/report.h"

namespace nandgang::sim {
namespace {

constexpr std::size_t kMisuseLinesKept = 16;

struct JunkSeed {
    u64 seed = 0;
    u64 chips_made = 0;
};
JunkSeed
    junk_seed;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the simulator's only setting of its kind

// SplitMix64: small, fast, and the same on every build.
u64 Mix(u64& state) {
    u64 z = state += 0x9E3779B97F4A7C15;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
}

// Compares only as far as data goes, so page must be at least that long; empty data matches
// anything.
bool SameBytes(ConstBytes data, ConstBytes page) {
    return data.empty() || std::memcmp(data.data(), page.data(), data.size()) == 0;
}

}  // namespace

bool IsMarkOrFill(ConstBytes page) {
    return std::ranges::all_of(page, [](u8 byte) { return byte == 0x00 || byte == kErasedByte; });
}

void SeedJunk(u64 seed) {
    // The count of chips starts again too, so chips made in the same order after the same seed get
    // the same junk. Chips that exist already keep their state.
    junk_seed = {seed, 0};
}

// The running number goes into the upper half of the state, so that chips of one seed differ: with
// seed 0 the first starts at 0 and the second at 0x100000000.
NandChip::NandChip(ChipSpec model)
    : m_model(std::move(model)),
      m_erased_page(m_model.geometry.PageBytes(), kErasedByte),
      m_blocks(m_model.geometry.blocks),
      m_junk_state(junk_seed.seed ^ (junk_seed.chips_made++ << 32U)) {
    // A model that lists no dies gets a single one on PIN_CE that spans all blocks.
    if (m_model.dies.empty()) m_model.dies.push_back({m_model.device_id, PIN_CE, 0, m_model.geometry.blocks - 1});
    for (const DieSpec& die : m_model.dies) m_dies.emplace_back(*this, die);
}

ConstBytes NandChip::Page(u32 block, u32 page) const {
    CheckPlace(block, page);
    const std::vector<StoredPage>& pages = m_blocks[block].pages;
    return pages.empty() ? m_erased_page : View(pages[page]);
}

bool NandChip::IsPageErased(u32 block, u32 page) const {
    // Comparing addresses is enough, because a page that is all 0xFF has no buffer and Page
    // answers with the shared one.
    return Page(block, page).data() == m_erased_page.data();
}

// Sets the contents directly: no rule is checked, no program counted, and bits may go from 0 back
// to 1.
void NandChip::SetPage(u32 block, u32 page, ConstBytes data) {
    Assign(Stored(block, page), data);
}

void NandChip::SetByte(u32 block, u32 page, u32 offset, u8 value) {
    const ConstBytes old = Page(block, page);
    std::vector<u8> changed(old.begin(), old.end());
    changed.at(offset) = value;
    SetPage(block, page, changed);
}

void NandChip::MarkFactoryBad(u32 block) {
    const std::vector<u8> zeros(m_erased_page.size());
    SetPage(block, 0, zeros);
    SetPage(block, 1, zeros);
    m_blocks[block].factory_bad = true;
}

void NandChip::MarkFactoryBad(u32 block, u32 page, u32 offset, u8 mark) {
    SetByte(block, page, offset, mark);
    m_blocks.at(block).factory_bad = true;
}

std::vector<PageAddress> NandChip::WrittenPages() const {
    std::vector<PageAddress> written;
    for (u32 block = 0; block < m_blocks.size(); ++block) {
        const std::vector<StoredPage>& pages = m_blocks[block].pages;
        for (u32 page = 0; page < pages.size(); ++page) {
            // A page programmed with nothing but 0xFF has no buffer and is not listed.
            if (pages[page].bytes) written.push_back({block, page});
        }
    }
    return written;
}

ConstBytes NandChip::OtpPage(u32 block, u32 page) const {
    const auto found = m_otp.find({block, page});
    return found == m_otp.end() ? m_erased_page : View(found->second);
}

void NandChip::SetOtpPage(u32 block, u32 page, ConstBytes data) {
    Assign(m_otp[{block, page}], data);
}

void NandChip::SetId(u16 maker_id, u16 device_id) {
    m_model.maker_id = maker_id;
    for (NandDie& die : m_dies) die.SetDeviceId(device_id);
}

void NandChip::Hang() {
    for (NandDie& die : m_dies) die.Hang();
}

void NandChip::RecordMisuse(const char* format, ...) {
    ++m_misuse_count;
    // The count goes on when the lines stop: 20 misuses leave 16 lines and a count of 20.
    if (m_misuse.size() == kMisuseLinesKept) return;
    Message line;
    std::va_list arguments;
    va_start(arguments, format);
    line.AppendList(format, arguments);
    va_end(arguments);
    m_misuse.emplace_back(line.Text());
}

// A fault with spared at 2 lets two matching operations pass and strikes the third and all later
// ones. A fault without a page matches any page of its block, and an erase ignores the page. The
// search ends at the first fault that strikes, so those behind it are not counted down by that
// operation.
std::optional<Fault::Effect> NandChip::Strike(Fault::On on, PageAddress at) {
    for (Fault& fault : m_faults) {
        const bool on_page = on == Fault::On::Erase || fault.page.value_or(at.page) == at.page;
        if (fault.on != on || fault.block != at.block || !on_page) continue;
        if (fault.spared == 0) return fault.effect;
        --fault.spared;
    }
    return std::nullopt;
}

std::optional<Fault::Effect> NandChip::Program(PageAddress at, ConstBytes data) {
    Block& block = m_blocks[at.block];
    ++block.programs;
    StoredPage& stored = Stored(at.block, at.page);
    // The rules compare with earlier programs, so this comes before the page's count and top_page
    // take in the present one.
    CheckProgramRules(at, stored, data);
    const bool programmed_before = stored.programs++ != 0;
    block.top_page = std::max(block.top_page.value_or(0), at.page);

    if (const auto effect = Strike(Fault::On::Program, at)) {
        // Junk replaces the page when the program fails; the other effects leave the contents
        // alone. The program has been counted in either case.
        if (effect == Fault::Effect::Fails) FillWithJunk(stored);
        return effect;
    }
    // This must precede ClearBits, which changes the contents compared. Programming the same bytes
    // again is no overwrite.
    if (programmed_before && !SameBytes(data, View(stored))) m_overwrites.push_back(at);
    ClearBits(stored, data);
    for (const WeakBits& weak : m_weak_bits) {
        // The flip applies to the byte in data, which must reach that offset: 0xFF with bits 0x01
        // is stored as 0xFE.
        if (weak.at == at) SetByte(at.block, at.page, weak.offset, data[weak.offset] ^ weak.bits);
    }
    return std::nullopt;
}

// The program rules start afresh after any erase that the algorithm was not told had failed, and after one that it
// was told had failed too: the block is then bad, and what is programmed into it is the algorithm's own affair.
std::optional<Fault::Effect> NandChip::Erase(u32 block) {
    Block& erased = m_blocks[block];
    ++erased.erases;
    erased.top_page.reset();
    const auto effect = Strike(Fault::On::Erase, {block, 0});
    if (effect == Fault::Effect::DoesNothing || effect == Fault::Effect::StaysBusy) {
        // The contents stay, but the pages take their full number of programs again.
        for (StoredPage& stored : erased.pages) stored.programs = 0;
    } else if (effect == Fault::Effect::Fails) {
        for (u32 page = 0; page < m_model.geometry.pages_per_block; ++page) {
            StoredPage& stored = Stored(block, page);
            stored.programs = 0;
            FillWithJunk(stored);
        }
    } else {
        // An empty list reads as erased, and the program counts go with it.
        erased.pages = std::vector<StoredPage>();
    }
    return effect;
}

// Marks and zero fills are all that belongs in a factory-bad block. They are exempt from the rules: they go into pages
// that already hold the maker's mark, and in whatever order their pages come. Anything else there is data that the
// target will never find, on a block that may not keep it.
void NandChip::CheckProgramRules(PageAddress at, const StoredPage& stored, ConstBytes data) {
    const Block& block = m_blocks[at.block];
    if (block.factory_bad) {
        if (!IsMarkOrFill(data)) {
            // The length is passed along, so the text need not end in a null.
            RecordMisuse("%.*s %u, page %u", static_cast<int>(kDataInFactoryBadBlock.size()),
                         kDataInFactoryBadBlock.data(), at.block, at.page);
        }
        return;
    }
    // A page may follow itself, which allows partial programs. After page 5, page 3 is recorded,
    // and the top page stays 5.
    if (block.top_page && *block.top_page > at.page) {
        RecordMisuse("a program of block %u, page %u after its page %u", at.block, at.page, *block.top_page);
    }
    // Equality records the excess once per erase: with 4 allowed, the fifth program finds a count
    // of 4 and is recorded, the sixth finds 5 and is not.
    if (stored.programs == m_model.partial_programs) {
        RecordMisuse("a program of block %u, page %u beyond the %u that a page takes between erases", at.block, at.page,
                     m_model.partial_programs);
    }
}

u64 NandChip::NextJunk() {
    return Mix(m_junk_state);
}

void NandChip::FillWithJunk(StoredPage& stored) {
    std::vector<u8> junk(m_erased_page.size());
    for (u8& byte : junk) byte = static_cast<u8>(NextJunk());
    Assign(stored, junk);
}

void NandChip::FlipABitOfEachByte(Bytes data) {
    // Exactly one bit of each byte changes: a remainder of 3 flips 0x08.
    for (u8& byte : data) byte ^= static_cast<u8>(1U << (NextJunk() % 8));
}

void NandChip::CheckPlace(u32 block, u32 page) const {
    if (block >= m_model.geometry.blocks || page >= m_model.geometry.pages_per_block) {
        throw std::out_of_range(Message("the chip has no block %u, page %u", block, page).Text());
    }
}

NandChip::StoredPage& NandChip::Stored(u32 block, u32 page) {
    CheckPlace(block, page);
    std::vector<StoredPage>& pages = m_blocks[block].pages;
    // The first use gives the block all its pages, without buffers, so they still read as erased.
    // Later calls change nothing, and references to its pages hold until an erase succeeds.
    pages.resize(m_model.geometry.pages_per_block);
    return pages[page];
}

ConstBytes NandChip::View(const StoredPage& stored) const {
    return {stored.bytes ? stored.bytes.get() : m_erased_page.data(), m_erased_page.size()};
}

void NandChip::Assign(StoredPage& stored, ConstBytes data) const {
    const std::size_t page_bytes = m_erased_page.size();
    if (data.size() > page_bytes) throw std::out_of_range("more data than a page holds");
    // Data shorter than a page is filled up with 0xFF, so if its own bytes are all 0xFF the whole
    // page is erased.
    if (SameBytes(data, m_erased_page)) {
        stored.bytes.reset();
        return;
    }
    if (!stored.bytes) stored.bytes = std::make_unique_for_overwrite<u8[]>(page_bytes);
    // The source may be a view of this very page, hence memmove.
    std::memmove(stored.bytes.get(), data.data(), data.size());
    std::memset(stored.bytes.get() + data.size(), kErasedByte, page_bytes - data.size());
}

void NandChip::ClearBits(StoredPage& stored, ConstBytes data) const {
    // A page without a buffer is all ones, and ANDing with ones gives the data itself. Otherwise
    // 0xF0 programmed with 0x3C becomes 0x30, and bytes beyond the data keep their value.
    if (!stored.bytes) {
        Assign(stored, data);
        return;
    }
    for (std::size_t i = 0; i < data.size(); ++i) stored.bytes[i] &= data[i];
}

}  // namespace nandgang::sim
