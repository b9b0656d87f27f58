/*
 * Answers the module's API calls from the job, its image and the test's script, and logs what the
 * module does. Pin, socket and wait calls go on to the Fpga. A DUT that a report fails is recorded
 * in m_failures and switched off, and SocketStateSet cannot switch it on again until NewDevices
 * clears the record. Image bytes leave as whole ranges through two windows, one for offers and one
 * for the module's own walk, or by copy through ImageDataGet.
 */
#include "sim/Host.h"

#include <cstdlib>
#include <utility>

namespace nandgang::sim {
namespace {

// The hungriest scheme stages 240 blocks.
constexpr u32 kScratchBlocks = 256;
constexpr u32 kLeastScratchBytes = 32 << 20;

// No selection means every block, while an empty one means none. Ranges include their last block,
// so 2 to 5 marks four, and what lies past the device is dropped.
std::vector<bool> SelectionFlags(const BlockSelection& selection, u32 blocks) {
    std::vector<bool> flags(blocks, !selection.has_value());
    if (!selection) return flags;
    for (const BlockRange& range : *selection) {
        for (u32 block = range.first; block <= range.last && block < blocks; ++block) flags[block] = true;
    }
    return flags;
}

}  // namespace

Host::Host(Fpga& fpga, const Job& job)
    : m_fpga(fpga),
      m_settings(job.settings),
      m_byte_swap(job.byte_swap),
      m_selected{SelectionFlags(job.erase_blocks, job.DeviceGeometry().blocks),
                 SelectionFlags(job.program_blocks, job.DeviceGeometry().blocks)},
      m_image(job.image, job.DeviceGeometry()) {}

void Host::NewDevices() {
    m_failures = {};
    for (u32 dut : kDuts) m_fpga.SetEnabled(dut, true);
}

bool Host::IsAnySocketLeft() const {
    return std::ranges::any_of(kDuts, [this](u32 dut) { return m_fpga.Chip(dut) != nullptr && !m_failures[dut]; });
}

void Host::Trace(const char* call, std::initializer_list<u32> arguments) {
    if (!m_script.trace_calls) return;
    std::string& line = m_log.calls.emplace_back(call);
    for (u32 argument : arguments) line.append(" ").append(std::to_string(argument));
}

void Host::PowerStateSet(bool powered) {
    Trace("PowerStateSet", {powered});
    m_powered = powered;
}

void Host::DelayLong(u32 time) {
    Trace("DelayLong", {time});
    m_fpga.LetTimePass();
}

void Host::DelayShort(u32 time) {
    Trace("DelayShort", {time});
    m_fpga.LetTimePass();
}

void Host::PinLevelSet(PIN_NAME_E pin, PIN_LEVEL_E level) {
    Trace("PinLevelSet", {pin, level});
    m_fpga.SetPinLevel(pin, level);
}

void Host::PinConfigure(PIN_NAME_E pin, PIN_KIND_E kind, PIN_LEVEL_E idle_level) {
    Trace("PinConfigure", {pin, kind, idle_level});
    m_fpga.SetPinLevel(pin, idle_level);
}

void Host::NandPinsAssign(u32 data_pins, PIN_NAME_E we, PIN_NAME_E re, PIN_NAME_E ale, PIN_NAME_E cle) {
    Trace("NandPinsAssign", {data_pins, we, re, ale, cle});
    m_fpga.AssignLatchPins(ale, cle);
}

void Host::SocketStateSet(SOCKET_STATE_E state, u32 socket) {
    Trace("SocketStateSet", {state, socket});
    const u32 dut = DutOfSocket(socket);
    m_fpga.SetEnabled(dut, !m_failures.at(dut) && state == SOCKET_ENABLED);
}

u32 Host::SocketStateGet(u32 socket) {
    return HasDut(m_fpga.ActiveDuts(), DutOfSocket(socket)) ? SOCKET_ENABLED : SOCKET_DISABLED;
}

u8 Host::MisCompare(AlgorithmTypes::DEV_OP_E op, u8 dut_mask, u32 address, u16 expected) {
    m_log.failures.push_back({op, dut_mask, address, expected});
    for (u32 dut : kDuts) {
        if (!HasDut(dut_mask, dut) || m_fpga.Chip(dut) == nullptr || m_failures[dut]) continue;
        m_failures[dut] = m_log.failures.back();
        m_fpga.SetEnabled(dut, false);
    }
    // Asked after the marking, so this report counts: with DUTs 0 and 1 occupied, a failure of 0
    // returns 1 and a later one of 1 returns 0.
    return m_script.failure_answer.value_or(IsAnySocketLeft() ? 1 : 0);
}

void Host::ExceptionThrow(u32 code, u16 line, const char* file, const char* text) {
    throw ErrorReport{{code}, line, file != nullptr ? file : "", text != nullptr ? text : ""};
}

void Host::EvtLogPost(const char* text) {
    m_log.events.emplace_back(text);
    if (m_script.on_event) m_script.on_event(text);
}

int Host::SysEvtChk() {
    ++m_log.stop_queries;
    // With stop_after at 2, the first two queries return 0 and the third returns 1.
    return m_script.stop_after && m_log.stop_queries > *m_script.stop_after ? 1 : 0;
}

// A setting of the other kind counts as absent.
template <typename T>
const T* Host::FindSetting(std::string_view name) {
    if (!m_log.settings_asked.contains(name)) m_log.settings_asked.emplace(name);
    const auto setting = m_settings.find(name);
    return setting != m_settings.end() ? std::get_if<T>(&setting->second) : nullptr;
}

bool Host::SFValueGet(const char* name, u32* value) {
    const auto* number = FindSetting<u32>(name);
    if (number != nullptr) *value = *number;
    return number != nullptr;
}

bool Host::SFStringGet(const char* name, const char** value) {
    const auto* text = FindSetting<std::string>(name);
    // The text stays in m_settings, so the pointer is good only until that setting is changed.
    if (text != nullptr) *value = text->c_str();
    return text != nullptr;
}

const char* Host::StringParamGet(u32 index) {
    if (index != kImageSizeParam) return "";
    // A member holds the text, because the returned pointer must outlive the call; the next call
    // overwrites it.
    m_image_size_text = std::to_string(m_image.Size());
    return m_image_size_text.c_str();
}

bool Host::SectorFlagGet(SECTOR_LIST_E list, u32 sector) {
    const std::vector<bool>& flags = m_selected.at(list);
    const bool selected = sector < flags.size() && flags[sector];
    // The offered window is filled at the first query, on either list, that finds a selected
    // block, and the exchange lets that happen once per offer. A query for an unselected block
    // leaves it unfilled.
    if (selected && std::exchange(m_offer_unfilled, false)) m_offer_window.Fill(m_image);
    return selected;
}

void Host::SectorFlagSet(SECTOR_LIST_E list, u32 sector, bool selected) {
    std::vector<bool>& flags = m_selected.at(list);
    if (sector < flags.size()) flags[sector] = selected;
}

void Host::ImageBufferGet(ImagePageInfo* info) {
    // Blocks of 16 KiB would need only 4 MiB, so the 32 MiB floor applies; blocks of 256 KiB raise
    // the size to 64 MiB.
    const u32 bytes = std::max(kLeastScratchBytes, kScratchBlocks * m_image.DeviceGeometry().BlockBytes());
    // What calloc gives takes up no memory until it is touched.
    if (!m_scratch) m_scratch = AdoptBuffer(std::calloc(bytes, 1));
    *info = {.image_p = m_scratch.get(), .image_last_p = m_scratch.get() + bytes - 1};
}

u32 Host::ImageDataGet(u32 offset, u8** buffer, u32 length) {
    // The inner minimum keeps the subtraction from wrapping: of 512 bytes with 100 withheld, 412
    // are copied, and with 1000 withheld, none.
    return m_image.Copy(offset, {*buffer, length - std::min(length, m_script.withheld_image_bytes)});
}

void Host::ImagePageNext(ImagePageInfo* info) {
    if (const u32 end = m_image.DeviceGeometry().blocks; m_walk_block >= end) {
        *info = {.first_block = end};
        return;
    }
    *info = MoveWindow(m_walk_window, m_walk_block);
    // Filled at once, as the walk does not wait for a selection query.
    m_walk_window.Fill(m_image);
    m_walk_block += info->num_blocks;
}

ImagePageInfo Host::OfferRange(u32 first_block) {
    m_offer_unfilled = true;
    return MoveWindow(m_offer_window, first_block);
}

ImagePageInfo Host::MoveWindow(ImageWindow& window, u32 first_block) const {
    const Geometry& geometry = m_image.DeviceGeometry();
    // first_block must not exceed the block count, or the unsigned difference wraps. Of 1000
    // blocks in ranges of 32, the last range starts at 992 and has 8.
    const u32 block_count = std::min(m_script.range_blocks, geometry.blocks - first_block);
    ImagePageInfo range = window.MoveTo(geometry, first_block, block_count);
    range.host_flags[0] = m_script.range_flag;
    return range;
}

}  // namespace nandgang::sim
