// The programmer's host software as the module sees it. A test can script its answers and look at its log.
#pragma once

#include <functional>
#include <set>

#include "sim/Fpga.h"
#include "sim/HostMemory.h"
#include "sim/Image.h"

namespace nandgang::sim {

// The exception by which the host's error report leaves the module.
struct ErrorReport : ProgException {
    u16 line = 0;
    std::string source;
    std::string text;
};

struct FailureReport {
    AlgorithmTypes::DEV_OP_E op = AlgorithmTypes::ID_CHECK;
    u8 dut_mask = 0;
    u32 address = 0;
    u16 expected = 0;

    // A scheme that names a block sets bit 11, which is no part of the page's number.
    u32 Block() const { return address >> 12; }
    u32 Page() const { return address & 0x7FF; }
    bool operator==(const FailureReport&) const = default;
};

struct HostScript {
    u32 range_blocks = 32;             // the image is handed over in ranges of this many blocks
    u16 range_flag = 0;                // the first of each range's host_flags
    std::optional<u32> stop_after;     // that many stop queries are answered "go on", and the rest "stop"
    std::optional<u8> failure_answer;  // in place of "go on while a socket is left"
    bool pins_exist = true;
    u32 withheld_image_bytes = 0;  // ImageDataGet answers with so many fewer than it is asked for
    bool trace_calls = false;
    std::function<void(std::string_view)> on_event;
};

struct HostLog {
    std::vector<std::string> events;
    std::vector<FailureReport> failures;
    std::set<std::string, std::less<>> settings_asked;
    // With `trace_calls`, the calls on supplies, pins, sockets, states and waits, such as "Supply1Set 330 0".
    std::vector<std::string> calls;
    u32 stop_queries = 0;
    u32 selection_commits = 0;
};

class Host final : public FlashProgAPI {
public:
    Host(Fpga& fpga, const Job& job);

    HostScript& Script() { return m_script; }
    HostLog& Log() { return m_log; }
    const HostLog& Log() const { return m_log; }
    HostMemory& Memory() { return m_memory; }
    JobSettings& Settings() { return m_settings; }
    Image& GetImage() { return m_image; }
    bool IsPowered() const { return m_powered; }

    // Another set of devices is in the sockets: all are on, and none has failed.
    void NewDevices();
    // The first report that failed the DUT.
    const std::optional<FailureReport>& FailureOf(u32 dut) const { return m_failures.at(dut); }
    bool IsAnySocketLeft() const;

    void SetCurrentOp(HOST_OP_E op) { m_current_op = op; }

    // The range of the image that starts at this block, for a program or verify call. Only selected blocks are
    // looked at, so its bytes are fetched when the module first learns of one, and most ranges of a small job never.
    ImagePageInfo OfferRange(u32 first_block);

    void Supply1Set(u16 level, bool apply) override { Trace("Supply1Set", {level, apply}); }
    void Supply2Set(u16 level, bool apply) override { Trace("Supply2Set", {level, apply}); }
    void Supply3Set(u16 level, bool apply) override { Trace("Supply3Set", {level, apply}); }
    void PowerStateSet(bool powered) override;
    void ScanStateSet(bool idle) override { Trace("ScanStateSet", {idle}); }
    void ModeSet(u32 mode) override { Trace("ModeSet", {mode}); }
    void DelayLong(u32 time) override;
    void DelayShort(u32 time) override;

    volatile u16* PortAAddrGet() override { return Fpga::PortA(); }
    volatile u16* GangSktBaseAddrGet() override { return Fpga::GangPort(); }
    volatile u16* SingleSktBaseAddrGet() override { return Fpga::SingleSocketPort(); }
    volatile u16* CompareValueAddrGet() override { return Fpga::CompareValue(); }
    volatile u16* CompareMaskAddrGet() override { return Fpga::CompareMask(); }
    volatile u32* FPGARegAddrGet(u32 index) override { return Fpga::RegisterAddress(index); }

    bool PinExists(PIN_NAME_E) override { return m_script.pins_exist; }
    void PinLevelSet(PIN_NAME_E pin, PIN_LEVEL_E level) override;
    void PinConfigure(PIN_NAME_E pin, PIN_KIND_E kind, PIN_LEVEL_E idle_level) override;
    void NandPinsAssign(u32 data_pins, PIN_NAME_E we, PIN_NAME_E re, PIN_NAME_E ale, PIN_NAME_E cle) override;

    void SocketStateSet(SOCKET_STATE_E state, u32 socket) override;
    u32 SocketStateGet(u32 socket) override;
    u8 MisCompare(AlgorithmTypes::DEV_OP_E op, u8 dut_mask, u32 address, u16 expected) override;
    void ExceptionThrow(u32 code, u16 line, const char* file, const char* text) override;
    void EvtLogPost(const char* text) override;
    int SysEvtChk() override;
    const u32* CurrentOpGet() override { return &m_current_op; }

    bool SFValueGet(const char* name, u32* value) override;
    bool SFStringGet(const char* name, const char** value) override;
    const char* StringParamGet(u32 index) override;
    bool OptionGet(u32 index) override { return index == kByteSwapOption && m_byte_swap; }

    bool SectorFlagGet(SECTOR_LIST_E list, u32 sector) override;
    void SectorFlagSet(SECTOR_LIST_E list, u32 sector, bool selected) override;
    void SectorFlagsCommit() override { ++m_log.selection_commits; }

    void* MemAlloc(u32 bytes) override { return m_memory.Allocate(bytes); }
    void MemFree(void* memory) override { m_memory.Free(memory); }

    void ImageBufferGet(ImagePageInfo* info) override;
    u32 ImageDataGet(u32 offset, u8** buffer, u32 length) override;
    void ImagePageReset(u32 position) override { m_walk_block = position; }
    void ImagePageNext(ImagePageInfo* info) override;

private:
    ImagePageInfo MoveWindow(ImageWindow& window, u32 first_block) const;
    void Trace(const char* call, std::initializer_list<u32> arguments);
    template <typename T>
    const T* FindSetting(std::string_view name);

    Fpga& m_fpga;
    HostScript m_script;
    HostLog m_log;
    HostMemory m_memory;

    JobSettings m_settings;
    bool m_byte_swap;
    std::array<std::vector<bool>, 2> m_selected;  // by SECTOR_LIST_E

    Image m_image;
    std::string m_image_size_text;
    ImageWindow m_offer_window;
    bool m_offer_unfilled = false;
    ImageWindow m_walk_window;
    u32 m_walk_block = 0;
    HostBuffer m_scratch;

    PerDut<std::optional<FailureReport>> m_failures;
    u32 m_current_op = HOST_OP_NONE;
    bool m_powered = false;
};

}  // namespace nandgang::sim
