#include "sim/NandChip.h"

#include <cstdarg>
#include <cstring>
#include <stdexcept>

#include "frame/report.h"

namespace nandgang::sim {
namespace {

constexpr std::size_t kMisuseLinesKept = 16;

bool SameBytes(ConstBytes data, ConstBytes page) {
    return data.empty() || std::memcmp(data.data(), page.data(), data.size()) == 0;
}

}  // namespace

NandChip::NandChip(ChipSpec model)
    : m_model(std::move(model)),
      m_erased_page(m_model.geometry.PageBytes(), kErasedByte),
      m_blocks(m_model.geometry.blocks) {
    if (m_model.dies.empty()) m_model.dies.push_back({m_model.device_id, PIN_CE, 0, m_model.geometry.blocks - 1});
    for (const DieSpec& die : m_model.dies) m_dies.emplace_back(*this, die);
}

ConstBytes NandChip::Page(u32 block, u32 page) const {
    CheckPlace(block, page);
    const std::vector<StoredPage>& pages = m_blocks[block].pages;
    return pages.empty() ? m_erased_page : View(pages[page]);
}

bool NandChip::IsPageErased(u32 block, u32 page) const {
    return Page(block, page).data() == m_erased_page.data();
}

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
}

std::vector<PageAddress> NandChip::WrittenPages() const {
    std::vector<PageAddress> written;
    for (u32 block = 0; block < m_blocks.size(); ++block) {
        const std::vector<StoredPage>& pages = m_blocks[block].pages;
        for (u32 page = 0; page < pages.size(); ++page) {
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
    if (m_misuse.size() == kMisuseLinesKept) return;
    Message line;
    std::va_list arguments;
    va_start(arguments, format);
    line.AppendList(format, arguments);
    va_end(arguments);
    m_misuse.emplace_back(line.Text());
}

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
    ++m_blocks[at.block].programs;
    if (const auto effect = Strike(Fault::On::Program, at)) return effect;

    StoredPage& stored = Stored(at.block, at.page);
    if (stored.programmed && !SameBytes(data, View(stored))) m_overwrites.push_back(at);
    stored.programmed = true;
    ClearBits(stored, data);
    for (const WeakBits& weak : m_weak_bits) {
        if (weak.at == at) SetByte(at.block, at.page, weak.offset, data[weak.offset] ^ weak.bits);
    }
    return std::nullopt;
}

std::optional<Fault::Effect> NandChip::Erase(u32 block) {
    ++m_blocks[block].erases;
    const auto effect = Strike(Fault::On::Erase, {block, 0});
    if (!effect) m_blocks[block].pages = std::vector<StoredPage>();
    return effect;
}

void NandChip::CheckPlace(u32 block, u32 page) const {
    if (block >= m_model.geometry.blocks || page >= m_model.geometry.pages_per_block) {
        throw std::out_of_range(Message("the chip has no block %u, page %u", block, page).Text());
    }
}

NandChip::StoredPage& NandChip::Stored(u32 block, u32 page) {
    CheckPlace(block, page);
    std::vector<StoredPage>& pages = m_blocks[block].pages;
    pages.resize(m_model.geometry.pages_per_block);
    return pages[page];
}

ConstBytes NandChip::View(const StoredPage& stored) const {
    return {stored.bytes ? stored.bytes.get() : m_erased_page.data(), m_erased_page.size()};
}

void NandChip::Assign(StoredPage& stored, ConstBytes data) const {
    const std::size_t page_bytes = m_erased_page.size();
    if (data.size() > page_bytes) throw std::out_of_range("more data than a page holds");
    if (SameBytes(data, m_erased_page)) {
        stored.bytes.reset();
        return;
    }
    if (!stored.bytes) stored.bytes = std::make_unique_for_overwrite<u8[]>(page_bytes);
    std::memmove(stored.bytes.get(), data.data(), data.size());
    std::memset(stored.bytes.get() + data.size(), kErasedByte, page_bytes - data.size());
}

void NandChip::ClearBits(StoredPage& stored, ConstBytes data) const {
    if (!stored.bytes) {
        Assign(stored, data);
        return;
    }
    for (std::size_t i = 0; i < data.size(); ++i) stored.bytes[i] &= data[i];
}

}  // namespace nandgang::sim
